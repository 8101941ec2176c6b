# Sourced by scripts/run.sh: starts the built program the way the user asked.
#
#   zelva_start MODE PROGRAM [ARGS...]
#
# MODE is "demo" (the demo's world in build/demo, or ZELVA_DEMO_FOLDER, kept
# from run to run),
# "fresh" (the demo after throwing away what was done in it) or "own" (no
# demo: the user's own home and service). The program runs in its home
# folder, the demo's or the user's, so every folder dialog opens there and
# whatever the user saves without choosing a folder stays in that home.
# Without a display it runs under Xvfb, a screenshot is saved to
# build/screenshot.png and the program is ended; a program that ended before
# the picture was taken, or a picture that was not written, fails the start
# (scripts/lib/screenshot.sh). The demo's servers are
# stopped when the script ends, however it ends: the clean-up is in place
# before anything is started, so a start that fails part-way leaves no
# process behind.

# shellcheck source=setup.sh
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# What a start without a display runs beside the program: the screenshot's
# script and the virtual display (xvfb.sh). The program runs in the background
# of that script, where Ctrl+C does not reach it, so the clean-up ends it.
ZELVA_SHOT_PID=
ZELVA_DEMO_STARTED=

_zelva_stop_pid() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Everything a start began, however the script ends: the screenshot's script
# (which ends the program), the display, then the demo's servers.
_zelva_start_stop() {
    _zelva_stop_pid "$ZELVA_SHOT_PID"
    ZELVA_SHOT_PID=
    zelva_xvfb_stop
    [ -z "$ZELVA_DEMO_STARTED" ] || zelva_demo_stop
}

zelva_start() {
    local mode=$1
    shift
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    zelva_on_exit _zelva_start_stop
    if [ "$mode" != own ]; then
        # shellcheck source=demo.sh
        source "$root/scripts/lib/demo.sh"
        ZELVA_DEMO_STARTED=1
        local demo=${ZELVA_DEMO_FOLDER:-$root/build/demo}
        if [ "$mode" = fresh ]; then
            zelva_demo_forget "$demo"
        fi
        zelva_demo_start "$demo"
    fi
    cd "$HOME"

    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        local shot="$root/build/screenshot.png" status=0
        # An older picture must not pass for this run's.
        rm -f "$shot"
        zelva_xvfb_start "$root/build/xvfb-display" 1280x1024x24 || return 1
        # In the background, so that a signal to this script is taken at once
        # and its clean-up ends the script, and with it the program.
        QT_QPA_PLATFORM=xcb bash "$root/scripts/lib/screenshot.sh" "$shot" "$@" &
        ZELVA_SHOT_PID=$!
        wait "$ZELVA_SHOT_PID" || status=$?
        ZELVA_SHOT_PID=
        zelva_xvfb_stop
        if [ "$status" -ne 0 ]; then
            echo "No display: ran under Xvfb, but no screenshot of the program was saved." >&2
            return 1
        fi
        echo "No display: ran under Xvfb and saved a screenshot to $shot"
    fi
}
