# A desktop for the tests that run the real program: Xvfb with openbox, or
# a headless sway, and what those tests do with the program in it. Sourced
# by tests/e2e/window_test.sh, explore_test.sh, wayland_test.sh and
# tests/packaging/package_test.sh, which set WORK (a scratch directory),
# XVFB_PID and WM_PID or SWAY_PID, and OK. The window tests also set
# PROG_PID (the program; its standard error in $RUN.err) and IMG (the image
# tool), and define shot FILE, a screenshot of the window.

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
# configuration file CONFIG, or none for a bare X server; DISPLAY set and
# exported once both are up.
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
    if [[ $config == none ]]; then
        return
    fi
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

# ---- Wayland: a headless sway ---------------------------------------------------

# skip WHY: the test cannot run here; ctest counts exit code 77 as skipped
# (SKIP_RETURN_CODE). In CI (CI=true) it fails instead, so that a green run
# there means that every test ran.
skip() {
    if [[ ${CI:-} == true ]]; then
        fail "CI=true, where no test may be skipped: $*"
    fi
    echo "skipped: $*"
    OK=1 # nothing to keep
    exit 77
}

# start_sway SIZE: a headless sway with one output of SIZE (WxH), without
# borders and without Xwayland (which would look for an X server), as
# SWAY_PID. sway refuses to run as root: as root it runs as nobody, under a
# clean environment, with a runtime directory of its own (0700, owned by
# nobody, in a 0711 directory). The programs of the test get a runtime
# directory of their own, PROG_RUNTIME, and reach sway's socket by its
# absolute path, WL_DISPLAY; SWAYSOCK is sway's IPC socket for swaymsg.
# WAYLAND_DISPLAY and XDG_RUNTIME_DIR are exported with those for the
# test's tools (grim, wtype). Skips the test where sway cannot start.
start_sway() {
    local size=$1 user=() base=$WORK/wayland
    mkdir -p "$base"
    chmod 0711 "$WORK" "$base"
    local run=$base/sway
    mkdir -m 0700 "$run"
    if (($(id -u) == 0)); then
        chown 65534:65534 "$run"
        user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    PROG_RUNTIME=$base/prog
    rm -rf "$PROG_RUNTIME"
    mkdir -m 0700 "$PROG_RUNTIME"
    printf 'output HEADLESS-1 resolution %s\ndefault_border none\nxwayland disable\n' \
        "$size" >"$base/config"
    chmod 0644 "$base/config"
    local sway
    sway=$(command -v sway) || skip "sway is not installed (scripts/deps.sh --test installs it)"
    "${user[@]}" env -i PATH=/usr/bin:/bin HOME="$run" XDG_RUNTIME_DIR="$run" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "$sway" -c "$base/config" >"$WORK/sway.log" 2>&1 &
    SWAY_PID=$!
    local deadline=$(($(now_ms) + 15000))
    WL_DISPLAY="" SWAYSOCK=""
    until [[ -n $WL_DISPLAY && -n $SWAYSOCK ]] && swaymsg -t get_version >/dev/null 2>&1; do
        if ! kill -0 "$SWAY_PID" 2>/dev/null; then
            SWAY_PID=""
            skip "sway does not start here: $(tail -n 3 "$WORK/sway.log")"
        fi
        if (($(now_ms) >= deadline)); then
            skip "sway did not come up within 15 s: $(tail -n 3 "$WORK/sway.log")"
        fi
        sleep 0.05
        WL_DISPLAY=$(find "$run" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
        SWAYSOCK=$(find "$run" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n1)
        export SWAYSOCK
    done
    export WAYLAND_DISPLAY=$WL_DISPLAY XDG_RUNTIME_DIR=$PROG_RUNTIME
}

stop_sway() {
    stop_pid "$SWAY_PID"
    SWAY_PID=""
    unset SWAYSOCK WAYLAND_DISPLAY XDG_RUNTIME_DIR
}

# ---- The window tests -------------------------------------------------------

# limit_time SECONDS SCRIPT ARGS...: run the script again under a time
# limit, once (C3_E2E_LIMITED says it runs under one).
limit_time() {
    local seconds=$1
    shift
    if [[ -z ${C3_E2E_LIMITED:-} ]]; then
        export C3_E2E_LIMITED=1
        exec timeout -k 5 "$seconds" "$@"
    fi
}

# The tools of the tests on X, installed by scripts/deps.sh when one is
# missing.
need_x_tools() {
    local tool
    for tool in Xvfb xset xdotool xwininfo xprop import openbox; do
        if ! command -v "$tool" >/dev/null; then
            "$(dirname "${BASH_SOURCE[0]}")/../../scripts/deps.sh" --test
            return
        fi
    done
}

# The end of a window test: the program, the desktop, and the work
# directory unless the test failed or C3_E2E_KEEP asks to keep it.
e2e_cleanup() {
    stop_pid "${PROG_PID:-}"
    stop_pid "${WM_PID:-}"
    stop_pid "${XVFB_PID:-}"
    if [[ -n ${SWAY_PID:-} ]]; then
        stop_sway
    fi
    if ((OK)) && [[ -z ${C3_E2E_KEEP:-} ]]; then
        rm -rf "$WORK"
    else
        echo "work directory kept: $WORK" >&2
    fi
}

step() {
    echo "-- $*"
}

alive() {
    kill -0 "$PROG_PID" 2>/dev/null || fail "cubic3d ended: $(cat "$RUN.err")"
}

# wait_screen WHAT REF [compare options]: screenshots until one agrees with
# REF, compared with COMPARE_ARGS and the options; the last in SHOT.
COMPARE_ARGS=()
SHOTS=0
wait_screen() {
    local what=$1 ref=$2
    shift 2
    local deadline=$(($(now_ms) + 30000)) out=""
    SHOT=$WORK/shot-$((++SHOTS)).png
    while :; do
        alive
        if shot "$SHOT" 2>/dev/null && out=$("$IMG" compare "$SHOT" "$ref" "${COMPARE_ARGS[@]}" "$@"); then
            return
        fi
        (($(now_ms) < deadline)) || fail "$what: the window never showed it ($SHOT: $out)"
        sleep 0.1
    done
}

wait_file() {
    local file=$1 deadline=$(($(now_ms) + 10000))
    until [[ -s $file ]]; do
        alive
        (($(now_ms) < deadline)) || fail "$file was not saved: $(cat "$RUN.err")"
        sleep 0.05
    done
}
