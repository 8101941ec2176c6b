#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Without a
# display it runs under Xvfb, saves a screenshot and exits.
#
#   bash scripts/run.sh          the demo: the stand-in service, the sample data
#                                and the demo's own home folder (build/demo/home),
#                                kept from run to run
#   bash scripts/run.sh --fresh  the demo, after throwing away what was done in it
#   bash scripts/run.sh --own    no demo: the program in your own home folder,
#                                against the service your settings name
. "$(dirname "$0")/lib/needbash.sh"
set -euo pipefail

mode=demo
case "${1:-}" in
"") ;;
--fresh) mode=fresh ;;
--own) mode=own ;;
*)
    echo "usage: bash scripts/run.sh [--fresh | --own]" >&2
    exit 2
    ;;
esac

source "$(dirname "$0")/lib/setup.sh"
zelva_prepare

zelva_build "$ZELVA_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release -DZELVA_BUILD_TESTS=OFF

source scripts/lib/start.sh
zelva_start "$mode" "$ZELVA_ROOT/build/release/zelva3d"
