# Sourced by the scripts that draw on a virtual display: Xvfb started in the
# background, where Ctrl+C does not reach it, so every caller stops it in its
# clean-up (zelva_on_exit).

ZELVA_XVFB_PID=

# zelva_xvfb_start NUMBERFILE SCREEN: starts Xvfb with one screen of SCREEN
# (WIDTHxHEIGHTxDEPTH) on a display it finds free, and exports DISPLAY once
# it takes clients; NUMBERFILE receives the display's number.
zelva_xvfb_start() {
    local numberfile=$1 screen=$2 tenths=0
    if ! : >"$numberfile"; then
        echo "Could not start the virtual display: $numberfile cannot be written." >&2
        return 1
    fi
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numberfile" 2>"$numberfile.log" &
    ZELVA_XVFB_PID=$!
    until [ -s "$numberfile" ]; do
        if ! kill -0 "$ZELVA_XVFB_PID" 2>/dev/null || [ "$tenths" -ge 150 ]; then
            echo "Could not start the virtual display (Xvfb): $(cat "$numberfile.log" 2>/dev/null)" >&2
            zelva_xvfb_stop
            return 1
        fi
        sleep 0.1
        tenths=$((tenths + 1))
    done
    export DISPLAY=":$(cat "$numberfile")"
}

zelva_xvfb_stop() {
    [ -n "$ZELVA_XVFB_PID" ] || return 0
    kill "$ZELVA_XVFB_PID" 2>/dev/null || true
    wait "$ZELVA_XVFB_PID" 2>/dev/null || true
    ZELVA_XVFB_PID=
}
