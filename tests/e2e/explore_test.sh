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
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/desktop.sh
. "$HERE/../support/desktop.sh"
limit_time 120 "$0" "$@"

CUBIC3D=$(realpath "$1")
RENDER=$(realpath "$2")
IMG=$(realpath "$3")

need_x_tools

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-explore.XXXXXX")
XVFB_PID="" WM_PID="" PROG_PID=""
OK=0
trap e2e_cleanup EXIT
trap 'exit 124' TERM INT

key() {
    alive
    xdotool key --delay 40 "$@"
}

# The picture area of the window, 1280 x 960 at its top (the status strip
# lies below it).
shot() {
    import -window "$WIN" -crop 1280x960+0+0 +repage "png24:$1"
}

# The render tool's pictures are 640 x 480, the window's picture area twice that.
COMPARE_ARGS=(--scale 2)

# The bottom text row holds the time line, whose time differs.
BOTTOM=0,471,640,8
RUN=$WORK/run
mkdir -p "$RUN" "$WORK/ref"
"$RENDER" --picture 1 --output "$WORK/ref/pic1.png" >/dev/null

start_desktop 1600x1200 "$HERE/openbox-rc.xml"
step "cubic3d --explore: picture 1 and the status strip below it"
(cd "$RUN" && exec env -u CUBIC3D_ADAPTER CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$CUBIC3D" --explore >"$WORK/prog.out" \
    2>"$RUN.err") &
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
    (($(now_ms) < deadline)) || fail "S saved no view: $(cat "$RUN.err")"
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
