#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every benchmark reports
# its ratio against a reference measured in the same run, and states each of
# its goals in a "GOAL" line, gathered into a summary at the end. The display
# benchmark also runs under Xvfb, as the stack widget is drawn on a desktop.
# bench_slidelookups (goal slidelookups_10000_rows): the slide look-ups of a
# 10,000-row job list take at most twice one direct query for the same rows,
# against the private slide database started here.
. "$(dirname "$0")/lib/needbash.sh"
set -euo pipefail
source "$(dirname "$0")/lib/setup.sh"
zelva_prepare
# A folder of their own: the program's build/release stays as run.sh made it.
zelva_build build/bench -DCMAKE_BUILD_TYPE=Release -DZELVA_BUILD_TESTS=OFF -DZELVA_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
# The slide look-ups benchmark needs the private slide database: started in a
# folder of its own and stopped again however the run ends.
source scripts/lib/mariadb.sh
source scripts/lib/xvfb.sh
zelva_on_exit 'zelva_xvfb_stop; zelva_mariadb_stop; rm -f "$log"'
zelva_mariadb_start "$ZELVA_ROOT/build/bench-mariadb"
for b in build/bench/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" | tee -a "$log"
done
echo "== bench_display under Xvfb"
zelva_xvfb_start build/bench/xvfb-display 1280x1024x24
QT_QPA_PLATFORM=xcb build/bench/bench/bench_display | tee -a "$log"
zelva_xvfb_stop
echo
echo "== Goals"
if grep -q '^GOAL ' "$log"; then
    grep '^GOAL ' "$log" | sed 's/^GOAL //'
    missed=$(grep -c '^GOAL .* MISSED' "$log" || true)
    echo "$missed goal(s) missed."
else
    echo "No benchmark stated a goal."
fi
