# A desktop for the tests that run the real program: Xvfb with openbox.
# Sourced by tests/e2e/window_test.sh and tests/packaging/package_test.sh,
# which set WORK (a scratch directory), XVFB_PID and WM_PID.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

now_ms() {
    date +%s%3N
}

stop_pid() {
    local pid=$1
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
}

# start_desktop SIZE CONFIG: an X server of SIZE (WxH) and openbox with the
# configuration file CONFIG; DISPLAY set and exported once both are up.
start_desktop() {
    local size=$1 config=$2
    : >"$WORK/display"
    # -displayfd: the server picks a free display number and writes it.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$(($(now_ms) + 15000))
    until [[ -s $WORK/display ]]; do
        kill -0 "$XVFB_PID" 2>/dev/null || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
        (($(now_ms) < deadline)) || fail "Xvfb did not report its display"
        sleep 0.05
    done
    DISPLAY=":$(head -n1 "$WORK/display")"
    export DISPLAY
    until xset q >/dev/null 2>&1; do
        (($(now_ms) < deadline)) || fail "no connection to $DISPLAY"
        sleep 0.05
    done
    xset r off  # no key repeat: every key is typed once
    openbox --config-file "$config" >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    # The window manager is up once it has announced itself on the root window.
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$WM_PID" 2>/dev/null || fail "openbox did not start: $(cat "$WORK/openbox.log")"
        (($(now_ms) < deadline)) || fail "openbox did not come up"
        sleep 0.05
    done
}

stop_desktop() {
    stop_pid "$WM_PID"
    stop_pid "$XVFB_PID"
    WM_PID="" XVFB_PID=""
    unset DISPLAY
}
