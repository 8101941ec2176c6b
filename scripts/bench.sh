#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every benchmark reports
# its ratio against a reference measured in the same run.
set -euo pipefail
source "$(dirname "$0")/lib/setup.sh"
zelva_prepare
zelva_build build/release -DCMAKE_BUILD_TYPE=Release -DZELVA_BUILD_TESTS=OFF -DZELVA_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
for b in build/release/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
