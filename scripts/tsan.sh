#!/usr/bin/env bash
# Builds the units that decode on helper threads, and the load that uses them,
# under ThreadSanitizer (build/tsan) and runs them. A race, a lock-order
# inversion or a thread left unjoined in this project's code fails the run;
# tests/tsan.supp keeps out reports from inside the system's Qt, which is not
# built with the sanitizer (tests/CMakeLists.txt passes it to every suite).
. "$(dirname "$0")/lib/needbash.sh"
set -euo pipefail
source "$(dirname "$0")/lib/setup.sh"
zelva_prepare

threaded=(tst_decodeahead tst_imageregion tst_imagewindow_load)
zelva_configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DZELVA_BUILD_TESTS=ON -DZELVA_SANITIZE_THREADS=ON
cmake --build build/tsan -j"$(nproc)" --target "${threaded[@]}"
ctest --test-dir build/tsan --output-on-failure -R "/($(IFS='|'; echo "${threaded[*]}"))\$"
