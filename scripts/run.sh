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

# Ninja tells within a fraction of a second that nothing needs building. The
# folder is configured once (again only when it was made for another
# generator); later builds rerun the configuration themselves when a
# CMakeLists.txt changed.
release="$ZELVA_ROOT/build/release"
if ! grep -qsx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$release/CMakeCache.txt" \
    || [ ! -f "$release/build.ninja" ]; then
    rm -rf "$release/CMakeCache.txt" "$release/CMakeFiles"
    mkdir -p "$release"
    zelva_configure "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVA_BUILD_TESTS=OFF
fi
cmake --build "$release" -j"$(nproc)"

program=("$release/zelva3d")
if [ "$mode" != own ]; then
    source scripts/lib/demo.sh
    if [ "$mode" = fresh ]; then
        zelva_demo_forget "$ZELVA_ROOT/build/demo"
    fi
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
