#!/usr/bin/env bash
# The explore test: cubic3d --explore in a window under Xvfb and openbox,
# driven by xdotool as a person drives it: keys, the pointer and its wheel,
# S to save the view; the screenshots' picture area (the status strip below
# it apart) compared pixel by pixel with the render tool's pictures of the
# views, the last one read from the saved views file.
#
#   explore_test.sh CUBIC3D CUBIC3D-RENDER C3E2EIMG
set -euo pipefail

if (($# != 3)); then
    echo "usage: $0 CUBIC3D CUBIC3D-RENDER C3E2EIMG" >&2
    exit 2
fi
if [[ -z ${C3_E2E_LIMITED:-} ]]; then
    export C3_E2E_LIMITED=1
    exec timeout -k 5 120 "$0" "$@"
fi

CUBIC3D=$(realpath "$1")
RENDER=$(realpath "$2")
IMG=$(realpath "$3")
HERE=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xset xdotool xwininfo xprop import openbox; do
    if ! command -v "$tool" >/dev/null; then
        "$HERE/../../scripts/deps.sh"
        break
    fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-explore.XXXXXX")
XVFB_PID="" WM_PID="" PROG_PID=""
OK=0
# shellcheck source=../support/desktop.sh
. "$HERE/../support/desktop.sh"

cleanup() {
    stop_pid "$PROG_PID"
    stop_pid "$WM_PID"
    stop_pid "$XVFB_PID"
    if ((OK)) && [[ -z ${C3_E2E_KEEP:-} ]]; then
        rm -rf "$WORK"
    else
        echo "work directory kept: $WORK" >&2
    fi
}
trap cleanup EXIT
trap 'exit 124' TERM INT

step() {
    echo "-- $*"
}

alive() {
    kill -0 "$PROG_PID" 2>/dev/null || fail "cubic3d ended: $(cat "$WORK/prog.err")"
}

key() {
    alive
    xdotool key --delay 40 "$@"
}

# The picture area of the window, 1280 x 960 at its top (the status strip
# lies below it).
shot() {
    import -window "$WIN" -crop 1280x960+0+0 +repage "png24:$1"
}

# wait_screen WHAT REF [compare options]: screenshots until one agrees with REF.
SHOTS=0
wait_screen() {
    local what=$1 ref=$2
    shift 2
    local deadline=$(($(now_ms) + 30000)) out
    SHOT=$WORK/shot-$((++SHOTS)).png
    while :; do
        alive
        if shot "$SHOT" 2>/dev/null && out=$("$IMG" compare "$SHOT" "$ref" --scale 2 "$@"); then
            return
        fi
        (($(now_ms) < deadline)) || fail "$what: the window never showed it ($SHOT: $out)"
        sleep 0.1
    done
}

# The bottom text row holds the time line, whose time differs.
BOTTOM=0,471,640,8
RUN=$WORK/run
mkdir -p "$RUN" "$WORK/ref"
"$RENDER" --picture 1 --output "$WORK/ref/pic1.png" >/dev/null

start_desktop 1600x1200 "$HERE/openbox-rc.xml"
step "cubic3d --explore: picture 1 and the status strip below it"
(cd "$RUN" && exec env -u CUBIC3D_ADAPTER CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$CUBIC3D" --explore >"$WORK/prog.out" \
    2>"$WORK/prog.err") &
PROG_PID=$!
deadline=$(($(now_ms) + 20000))
WIN=""
until [[ -n $WIN ]]; do
    alive
    (($(now_ms) < deadline)) || fail "no cubic3d window"
    WIN=$(xdotool search --onlyvisible --name '^cubic3d$' 2>/dev/null | head -n1 || true)
    [[ -n $WIN ]] || sleep 0.05
done
until [[ $(xdotool getwindowfocus 2>/dev/null) == "$WIN" ]]; do
    (($(now_ms) < deadline)) || fail "the cubic3d window does not get the focus"
    xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || true
    sleep 0.05
done
# 640 x 480 and four strip lines of 10 pixels, twice: the most that fits.
size=$(xwininfo -id "$WIN" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w, h }')
[[ $size == "1280 1040" ]] || fail "the window is $size, not 1280 1040"
wait_screen "picture 1" "$WORK/ref/pic1.png" --mask $BOTTOM

step "keys, the pointer and the wheel move the view; S saves it"
key Right shift+Up bracketright
# The pointer over the middle of the cube, then the wheel towards the user
# (zoom out) and away (in) about the point under it.
xdotool mousemove --window "$WIN" 640 560
sleep 0.3
xdotool click 5
sleep 0.3
xdotool click 4
xdotool click 4
sleep 0.3
key s
deadline=$(($(now_ms) + 10000))
until [[ -s $RUN/cubic3d-views.toml ]]; do
    alive
    (($(now_ms) < deadline)) || fail "S saved no view: $(cat "$WORK/prog.err")"
    sleep 0.05
done
"$RENDER" --pictures "$RUN/cubic3d-views.toml" --picture 1 --output "$WORK/ref/view.png" \
    >/dev/null || fail "the render tool does not read the saved view"
grep -q '^\[\[picture\]\]  # view saved .* from Bild 1 of the built-in pictures$' \
    "$RUN/cubic3d-views.toml" || fail "the saved table has no comment: $(cat "$RUN/cubic3d-views.toml")"
wait_screen "the saved view" "$WORK/ref/view.png" --mask $BOTTOM
if "$IMG" compare "$WORK/ref/view.png" "$WORK/ref/pic1.png" --mask $BOTTOM >/dev/null; then
    fail "the saved view is still picture 1"
fi
# The wheel moved the cube's edge: 2.5 halved by one turn out and two in.
grep -q '^edge = 1.25 ' "$RUN/cubic3d-views.toml" ||
    fail "the wheel did not zoom: $(grep '^edge' "$RUN/cubic3d-views.toml")"

step "Esc ends it"
key Escape
deadline=$(($(now_ms) + 5000))
while kill -0 "$PROG_PID" 2>/dev/null; do
    (($(now_ms) < deadline)) || fail "cubic3d still runs after Esc"
    sleep 0.01
done
rc=0
wait "$PROG_PID" || rc=$?
PROG_PID=""
((rc == 0)) || fail "Esc: exit code $rc, not 0"
stop_desktop

OK=1
echo "explore test passed"
