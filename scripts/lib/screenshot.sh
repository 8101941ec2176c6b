# Run by scripts/lib/start.sh on the virtual display Xvfb gives it:
#
#   bash scripts/lib/screenshot.sh SHOT PROGRAM [ARGS...]
#
# starts PROGRAM, saves a picture of the whole screen to SHOT once the program
# has had ZELVA_SHOT_DELAY seconds (6) to show its window, then ends it. Fails,
# saying which, when the program ended before the picture was taken or no
# picture was written.
set -uo pipefail
shot=$1
shift

# Whichever of the program and a timer of SECONDS ends first; the program's
# status when it was the one.
program_ended_within() {
    local timer ended
    sleep "$1" &
    timer=$!
    wait -n -p ended "$app" "$timer"
    program_status=$?
    if [ "$ended" = "$app" ]; then
        kill "$timer" 2>/dev/null
        wait "$timer" 2>/dev/null
        return 0
    fi
    return 1
}

# The program runs in the background, where Ctrl+C does not reach it: a
# signal to this script ends it too.
app=
end_program() {
    [ -z "$app" ] || kill "$app" 2>/dev/null
}
trap 'end_program; exit 130' INT
trap 'end_program; exit 143' TERM
trap 'end_program; exit 129' HUP

"$@" &
app=$!
if program_ended_within "${ZELVA_SHOT_DELAY:-6}"; then
    echo "No screenshot: the program ended (status $program_status) before it was taken." >&2
    exit 1
fi
import -window root "$shot"
import_status=$?
# A program that ended while the picture was taken may not be on it.
if program_ended_within 0.1; then
    echo "No screenshot: the program ended (status $program_status) while it was taken." >&2
    exit 1
fi
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
if [ "$import_status" -ne 0 ]; then
    echo "No screenshot: import failed (status $import_status)." >&2
    exit 1
fi
if [ ! -s "$shot" ]; then
    echo "No screenshot: import wrote nothing to $shot." >&2
    exit 1
fi
