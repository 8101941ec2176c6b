#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Without a
# display it runs under Xvfb, saves a screenshot and exits.
set -euo pipefail
source "$(dirname "$0")/lib/setup.sh"
zelva_prepare
zelva_build build/release -DCMAKE_BUILD_TYPE=Release -DZELVA_BUILD_TESTS=OFF

program=("$ZELVA_ROOT/build/release/zelva3d")
# The demo (stand-in service, sample data, a throw-away home folder) when present.
if [ -f scripts/lib/demo.sh ]; then
    source scripts/lib/demo.sh
    zelva_demo_start "$ZELVA_ROOT/build/demo"
    trap zelva_demo_stop EXIT
fi

if [ -n "${DISPLAY:-}" ]; then
    "${program[@]}"
else
    shot="$ZELVA_ROOT/build/screenshot.png"
    export QT_QPA_PLATFORM=xcb
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        "$@" & app=$!
        sleep "${ZELVA_SHOT_DELAY:-6}"
        import -window root "'"$shot"'"
        kill $app 2>/dev/null; wait $app 2>/dev/null; true' _ "${program[@]}"
    echo "No display: ran under Xvfb and saved a screenshot to $shot"
fi
