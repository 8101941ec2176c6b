#!/usr/bin/env bash
# Runs every libFuzzer target in BUILD_DIR for SECONDS each, side by side.
# A crash, a leak or a sanitizer report fails the run.
. "$(dirname "$0")/lib/needbash.sh"
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
pids=()
names=()
for target in "$build"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$build/corpus/$name"
    # Without errexit here (every target is waited for): each step says what failed.
    if ! mkdir -p "$corpus"; then
        echo "fuzz $name: could not make its corpus folder $corpus" >&2
        status=1
        continue
    fi
    seeds="$root/fuzz/seeds/$name"
    args=("$corpus")
    [ -d "$seeds" ] && args+=("$seeds")
    QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -artifact_prefix="$build/$name-" "${args[@]}" >"$build/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
if [ ${#names[@]} -eq 0 ] && [ "$status" -eq 0 ]; then
    echo "fuzz: no fuzz target in $build/fuzz" >&2
    exit 1
fi
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: no finding in ${seconds}s ($(grep -c '' "$build/${names[$i]}.log") log lines)"
    else
        echo "fuzz ${names[$i]}: FINDING"
        tail -60 "$build/${names[$i]}.log"
        status=1
    fi
done
exit $status
