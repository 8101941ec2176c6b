#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every benchmark reports
# its ratio against a reference measured in the same run.
set -euo pipefail
ZELVA_ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ZELVA_ROOT"
source scripts/lib/setup.sh
zelva_install_packages
mkdir -p build
zelva_build build/release -DCMAKE_BUILD_TYPE=Release -DZELVA_BUILD_TESTS=OFF -DZELVA_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
for b in build/release/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
