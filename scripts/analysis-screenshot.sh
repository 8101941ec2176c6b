#!/usr/bin/env bash
# Usage: scripts/analysis-screenshot.sh BUILD_DIR OUT.png
# Pictures the analysis window in counting mode (marks, counting box, ruler) on
# a virtual X display, with the real window system's fonts and style.
. "$(dirname "$0")/lib/needbash.sh"
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUT.png" >&2
    exit 2
fi
build_dir=$1
out=$2
shot="$build_dir/tools/analysis-shot/zelva-analysis-shot"
if [ ! -x "$shot" ]; then
    cmake --build "$build_dir" --target zelva-analysis-shot
fi
# Leaks in the desktop libraries (D-Bus, which the offscreen suites never start)
# are not ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
mkdir -p "$(dirname "$out")"
# The offscreen platform would also work, but a real X server shows the window
# as users see it.
source "$(dirname "$0")/lib/setup.sh"
source "$(dirname "$0")/lib/xvfb.sh"
zelva_on_exit zelva_xvfb_stop
zelva_xvfb_start "$out.display" 1024x768x24
QT_QPA_PLATFORM=xcb "$shot" "$out"
zelva_xvfb_stop
rm -f "$out.display" "$out.display.log"
echo "Wrote $out"
