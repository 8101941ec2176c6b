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

zelva_start() {
    local mode=$1
    shift
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    if [ "$mode" != own ]; then
        # shellcheck source=demo.sh
        source "$root/scripts/lib/demo.sh"
        zelva_on_exit zelva_demo_stop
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
        local shot="$root/build/screenshot.png"
        # An older picture must not pass for this run's.
        rm -f "$shot"
        if ! QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
            bash "$root/scripts/lib/screenshot.sh" "$shot" "$@"; then
            echo "No display: ran under Xvfb, but no screenshot of the program was saved." >&2
            return 1
        fi
        echo "No display: ran under Xvfb and saved a screenshot to $shot"
    fi
}
