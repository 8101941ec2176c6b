#!/usr/bin/env bash
# Fails when a C++ source drifts from the repository's .clang-format; prints
# what clang-format would change. `scripts/format-check.sh --fix` rewrites them.
. "$(dirname "$0")/lib/needbash.sh"
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(find main.cpp analysis client icons tools tests bench fuzz \
    -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${sources[@]}"
else
    clang-format --dry-run --Werror "${sources[@]}"
fi
