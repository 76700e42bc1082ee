#!/usr/bin/env bash
# The window test on Wayland: the real cubic3d (SDL back end, its Wayland
# driver) under a headless sway, used the way a person uses it: keys typed
# by a virtual keyboard (wtype), screenshots of the window (grim) compared
# pixel by pixel with the render tool's pictures, the window's state read
# from sway (swaymsg).
#
#   wayland_test.sh CUBIC3D CUBIC3D-RENDER C3E2EIMG
#
# On a 1280x1024 output, windows floating (so that a window has the size the
# program gives it):
#   1. full screen (the default): the whole output, picture 1 at 2x with
#      32-pixel bars; F12 saves the screen; Enter to picture 2, A erases it,
#      D shows "Demo ein"; Alt+Enter to a window of a whole multiple of the
#      picture and back to full screen, the picture shown each time; Esc
#      ends the program with exit code 0 within 200 ms;
#   2. windowed (CUBIC3D_WINDOW=1): a window of a whole multiple of the
#      picture, picture 1 in it; Ctrl+C ends the program with exit code 0
#      within 200 ms.
# (The limit of 200 ms is C3_E2E_EXIT_MS.)
# Skipped (exit code 77, with the reason) where sway, grim or wtype are
# missing or sway cannot start. Every wait polls against a deadline; the
# whole test has a time limit. On failure (or with C3_E2E_KEEP=1) the work
# directory with the screenshots is kept.
set -euo pipefail

if (($# != 3)); then
    echo "usage: $0 CUBIC3D CUBIC3D-RENDER C3E2EIMG" >&2
    exit 2
fi
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/desktop.sh
. "$HERE/../support/desktop.sh"
limit_time 150 "$0" "$@"

CUBIC3D=$(realpath "$1")
RENDER=$(realpath "$2")
IMG=$(realpath "$3")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-wayland.XXXXXX")
SWAY_PID="" PROG_PID=""
PROG_ENV=() # the settings of the next start_prog
OK=0

for tool in sway swaymsg grim wtype python3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh --test installs it)"
done
if (($(id -u) == 0)) && ! command -v setpriv >/dev/null; then
    skip "sway does not run as root, and setpriv is missing to run it as nobody"
fi

trap e2e_cleanup EXIT
trap 'exit 124' TERM INT

# ---- The program -------------------------------------------------------------

# start_prog NAME: cubic3d with PROG_ENV in its own directory $WORK/NAME,
# output in NAME.out and NAME.err.
start_prog() {
    RUN=$WORK/$1
    mkdir -p "$RUN"
    (cd "$RUN" && exec env -u DISPLAY -u CUBIC3D_WINDOW -u CUBIC3D_ADAPTER -u CUBIC3D_SCALE \
        XDG_RUNTIME_DIR="$PROG_RUNTIME" WAYLAND_DISPLAY="$WL_DISPLAY" SDL_VIDEODRIVER=wayland \
        SDL_AUDIODRIVER=dummy "${PROG_ENV[@]}" "$CUBIC3D" >"$RUN.out" 2>"$RUN.err") &
    PROG_PID=$!
}

# The program's window in sway's tree: "X Y W H FULLSCREEN FOCUSED", or
# nothing while it has none.
window_state() {
    swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "cubic3d" and n.get("visible", True):
        r = n["rect"]
        print(r["x"], r["y"], r["width"], r["height"], n.get("fullscreen_mode", 0),
              int(bool(n.get("focused"))))
        sys.exit()
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}

# wait_window WHAT FULLSCREEN [X Y W H]: the focused window, in full screen
# (1) or not (0, and then smaller than the 1280x1024 output), and at that
# place if one is given (sway may show the state a moment before the size);
# its place goes to WX WY WW WH.
wait_window() {
    local what=$1 want=$2 place=${3:-} deadline=$(($(now_ms) + 20000)) state=""
    while :; do
        alive
        state=$(window_state)
        if [[ -n $state ]]; then
            read -r WX WY WW WH full focused <<<"$state"
            # Out of full screen, a window is smaller than the output.
            if ((full == want && focused == 1 && (want == 1 || WH < 1024))) &&
                [[ -z $place || $place == "$WX $WY $WW $WH" ]]; then
                return
            fi
        fi
        (($(now_ms) < deadline)) || fail "$what: the window is \"$state\" (x y w h full focused)"
        sleep 0.05
    done
}

key() {
    alive
    wtype -s 100 "$@"
}

# The window as it is shown on the output.
shot() {
    grim -g "$WX,$WY ${WW}x$WH" "$1" 2>/dev/null
}

# exit_key WHAT KEY...: the key ends the program at once, with exit code 0.
# The time runs from the end of wtype, which sends the key last (after its
# -s pause), to the end of the process.
exit_key() {
    local what=$1
    shift
    key "$@"
    local t0 deadline
    t0=$(now_ms)
    deadline=$((t0 + 1000))
    while kill -0 "$PROG_PID" 2>/dev/null; do
        (($(now_ms) < deadline)) || fail "$what: cubic3d still runs a second later"
        sleep 0.005
    done
    local ms=$(($(now_ms) - t0)) rc=0
    wait "$PROG_PID" || rc=$?
    PROG_PID=""
    ((rc == 0)) || fail "$what: exit code $rc, not 0: $(cat "$RUN.err")"
    echo "   ended $ms ms after the key"
    ((ms < ${C3_E2E_EXIT_MS:-200})) ||
        fail "$what: the process ended $ms ms after the key, not within ${C3_E2E_EXIT_MS:-200} ms"
}

# ---- References -----------------------------------------------------------

R=$WORK/ref
mkdir -p "$R"
for n in 1 2; do
    "$RENDER" --picture "$n" --output "$R/pic$n.png" >/dev/null
done
"$RENDER" --picture 2 --erase --output "$R/pic2-erased.png" >/dev/null
BOTTOM=0,471,640,8
"$IMG" draw "$R/pic1.png" "$R/zeit.png" text 10 0 471 "Zeit = "
"$IMG" draw "$R/pic2-erased.png" "$R/demo-ein.png" text 10 0 471 "Demo ein"

start_sway 1280x1024
# A tiling compositor gives a window the whole output; floating, it keeps
# the size the program asks for, which the test checks.
swaymsg 'for_window [app_id="cubic3d"] floating enable' >/dev/null

# ---- Run 1: full screen -----------------------------------------------------

step "full screen: the whole output, picture 1 at 2x"
PROG_ENV=()
start_prog full
wait_window "full screen at start" 1 "0 0 1280 1024"
wait_screen "picture 1 in full screen" "$R/pic1.png" --scale 2 --mask $BOTTOM
wait_screen "the time line of picture 1" "$R/zeit.png" --region 0,471,56,8

step "F12: cubic3d-0001.png"
key -k F12
wait_file "$RUN/cubic3d-0001.png"
"$IMG" compare "$RUN/cubic3d-0001.png" "$R/pic1.png" --indexed --mask $BOTTOM >/dev/null ||
    fail "cubic3d-0001.png is not picture 1: $("$IMG" compare "$RUN/cubic3d-0001.png" "$R/pic1.png" --indexed --mask $BOTTOM)"
grep -qx 'cubic3d: screen saved as ./cubic3d-0001.png' "$RUN.err" ||
    fail "F12 did not say where it saved: $(cat "$RUN.err")"

step "Enter: picture 2; A: erased; D: Demo ein"
key -k Return
wait_screen "picture 2" "$R/pic2.png" --scale 2 --mask $BOTTOM
wait_screen "the time line of picture 2" "$R/zeit.png" --region 0,471,56,8
key -k a
wait_screen "picture 2 erased" "$R/pic2-erased.png" --scale 2
key -k d
wait_screen "the label Demo ein" "$R/demo-ein.png" --scale 2

step "Alt+Enter: a window and back to full screen"
key -M alt -k Return -m alt
wait_window "Alt+Enter from full screen" 0
((WW % 640 == 0 && WH % 480 == 0 && WW / 640 == WH / 480 && WH < 1024)) ||
    fail "the window is ${WW}x$WH, no whole multiple of 640x480 within the output"
wait_screen "the erased picture 2 in the window" "$R/demo-ein.png" --scale $((WW / 640))
key -M alt -k Return -m alt
wait_window "Alt+Enter back" 1 "0 0 1280 1024"
wait_screen "the erased picture 2 in full screen again" "$R/demo-ein.png" --scale 2

step "Esc: exit code 0"
exit_key "Esc" -k Escape

# ---- Run 2: windowed --------------------------------------------------------

step "windowed: a whole multiple of the picture"
PROG_ENV=(CUBIC3D_WINDOW=1)
start_prog win
wait_window "the window at start" 0
((WW % 640 == 0 && WH % 480 == 0 && WW / 640 == WH / 480)) ||
    fail "the window is ${WW}x$WH, no whole multiple of 640x480"
wait_screen "picture 1 in the window" "$R/pic1.png" --scale $((WW / 640)) --mask $BOTTOM
echo "   window ${WW}x$WH at $WX,$WY"

step "Ctrl+C: exit code 0"
exit_key "Ctrl+C" -M ctrl -k c -m ctrl

OK=1
echo "wayland test passed"
