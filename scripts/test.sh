#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, starts the servers the tests talk to, runs every
# test suite, runs the threaded units under ThreadSanitizer, runs every suite
# again on the Release build, then fuzzes every parser of outside bytes for a
# bounded time.
. "$(dirname "$0")/lib/needbash.sh"
set -euo pipefail
source "$(dirname "$0")/lib/setup.sh"
zelva_prepare

# The sources keep the repository's formatting.
scripts/format-check.sh

zelva_build build/asan -DCMAKE_BUILD_TYPE=Debug -DZELVA_SANITIZE=ON -DZELVA_BUILD_TESTS=ON

# The private slide database, stopped again however the run ends: the stop is
# in place before the server starts, so it also ends one still starting.
if [ -f scripts/lib/mariadb.sh ]; then
    source scripts/lib/mariadb.sh
    zelva_on_exit zelva_mariadb_stop
    zelva_mariadb_start "$ZELVA_ROOT/build/mariadb"
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/asan --output-on-failure -j"$(nproc)"

# A picture of the analysis window in counting mode, for a person to look at.
scripts/analysis-screenshot.sh build/asan build/analysis-screenshot.png

# The units that decode on helper threads, and the load that uses them,
# under ThreadSanitizer.
scripts/tsan.sh

# The suites again on the optimised build users run, with the same servers;
# the benchmarks are built here too so they keep compiling (scripts/bench.sh
# runs them from build/bench).
zelva_build build/release-tests -DCMAKE_BUILD_TYPE=Release -DZELVA_BUILD_TESTS=ON -DZELVA_BUILD_BENCH=ON
ctest --test-dir build/release-tests --output-on-failure -j"$(nproc)"

# Fuzzing: each target for a bounded time under AddressSanitizer; a finding fails.
zelva_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZELVA_FUZZ=ON -DZELVA_BUILD_TESTS=OFF
scripts/fuzz.sh build/fuzz "${ZELVA_FUZZ_SECONDS:-60}"

echo "All tests passed."
