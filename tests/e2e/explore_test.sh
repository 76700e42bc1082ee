#!/usr/bin/env bash
# The explore test: cubic3d --explore in a window under Xvfb and openbox,
# driven by xdotool as a person drives it: a click and a drag, keys, the
# wheel, S to save the view, F12 to save the picture, P and Shift+P to play
# Im b and keys to stop the play; the screenshots'
# picture area and the saved picture compared pixel by pixel with the
# render tool's pictures of the views (the pointer's from c3e2eimg, the
# last one read from the saved views file), and the status strip below it
# with the whole read-out of the sample under the pointer.
# Then J: the Julia panel beside the picture, the window grown for it, the
# panel as the render tool draws it for the sample under the pointer, and
# the panel following the pointer to another sample, with the strip's
# line of both critical counts.
# Then E in the picture cycle: explore mode in the cycle's window, which
# makes room for the strip, and Esc back.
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
# lies below it; the Julia panel beside it).
CROP=1280x960+0+0
shot() {
    import -window "$WIN" -crop $CROP +repage "png24:$1"
}

# The render tool's pictures are 640 x 480, the window's picture area twice that.
COMPARE_ARGS=(--scale 2)

# The bottom text row holds the time line, whose time differs.
BOTTOM=0,471,640,8
RUN=$WORK/run
mkdir -p "$RUN" "$WORK/ref"
"$RENDER" --picture 1 --output "$WORK/ref/pic1.png" >/dev/null
"$RENDER" --list-pictures >"$WORK/seven.toml"

# The window's point of screen pixel X Y: the middle of its 2 x 2 block.
at() {
    echo $((2 * $1 + 1)) $((2 * $2 + 1))
}

# The render tool's picture of picture file FILE's first picture, as NAME.
render_view() {
    "$RENDER" --pictures "$1" --picture 1 --output "$WORK/ref/$2.png" >/dev/null ||
        fail "the render tool does not read $1"
}

# The whole window, picture and strip.
window_shot() {
    import -window "$WIN" +repage "png24:$1"
}

# wait_strip WHAT VIEWS X Y: the strip shows the numbers of VIEWS' first
# picture and the read-out of screen pixel X Y, each line whole.
wait_strip() {
    local what=$1 deadline=$(($(now_ms) + 20000)) out=""
    shift
    SHOT=$WORK/shot-$((++SHOTS)).png
    until window_shot "$SHOT" 2>/dev/null && out=$("$IMG" strip "$SHOT" "$1" 1 "$2" "$3"); do
        alive
        (($(now_ms) < deadline)) || fail "$what: the strip never showed it ($SHOT: $out)"
        sleep 0.1
    done
}

# The window's size, "W H".
window_size() {
    xwininfo -id "$WIN" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { print w, h }'
}

wait_size() {
    local deadline=$(($(now_ms) + 10000))
    until [[ $(window_size) == "$1" ]]; do
        alive
        (($(now_ms) < deadline)) || fail "the window is $(window_size), not $1"
        sleep 0.05
    done
}

# find_window: the program's window, focused, as WIN.
find_window() {
    local deadline=$(($(now_ms) + 20000))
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
}

# wait_end: Esc ended the program with exit code 0. (How soon is the
# settings' and benchmarks' business: a sanitizer build on a busy machine
# takes seconds over its leak check at the end.)
wait_end() {
    local deadline=$(($(now_ms) + 20000)) rc=0
    while kill -0 "$PROG_PID" 2>/dev/null; do
        (($(now_ms) < deadline)) || fail "cubic3d still runs after Esc"
        sleep 0.01
    done
    wait "$PROG_PID" || rc=$?
    PROG_PID=""
    ((rc == 0)) || fail "Esc: exit code $rc, not 0"
}

start_desktop 1600x1200 "$HERE/openbox-rc.xml"
step "cubic3d --explore: picture 1 and the status strip below it"
(cd "$RUN" && exec env -u CUBIC3D_ADAPTER CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$CUBIC3D" --explore >"$WORK/prog.out" \
    2>"$RUN.err") &
PROG_PID=$!
find_window
# 640 x 480 and four strip lines of 10 pixels, twice: the most that fits.
size=$(window_size)
[[ $size == "1280 1040" ]] || fail "the window is $size, not 1280 1040"
wait_screen "picture 1" "$WORK/ref/pic1.png" --mask $BOTTOM

step "a click centres the view on the point under the pointer"
read -r X Y < <("$IMG" point "$WORK/seven.toml" 1)
# shellcheck disable=SC2046
xdotool mousemove --window "$WIN" $(at "$X" "$Y")
sleep 0.2
xdotool click 1
"$IMG" pointer "$WORK/seven.toml" 1 "$X" "$Y" "$X" "$Y" >"$WORK/centred.toml"
render_view "$WORK/centred.toml" centred
wait_screen "the centred view" "$WORK/ref/centred.png" --mask $BOTTOM

step "the strip shows the view's numbers and the whole read-out under the pointer"
read -r X Y < <("$IMG" point "$WORK/centred.toml" 1)
# shellcheck disable=SC2046
xdotool mousemove --window "$WIN" $(at "$X" "$Y")
wait_strip "the read-out at $X $Y" "$WORK/centred.toml" "$X" "$Y"

step "a drag moves the view with the pointer"
# shellcheck disable=SC2046
xdotool mousedown 1 mousemove --window "$WIN" $(at $((X + 8)) $((Y + 2))) \
    mousemove --window "$WIN" $(at $((X + 20)) $((Y + 4))) mouseup 1
"$IMG" pointer "$WORK/centred.toml" 1 "$X" "$Y" $((X + 20)) $((Y + 4)) >"$WORK/dragged.toml"
render_view "$WORK/dragged.toml" dragged
wait_screen "the dragged view" "$WORK/ref/dragged.png" --mask $BOTTOM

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

step "F12 saves the picture as it is drawn, without the strip"
key F12
wait_file "$RUN/cubic3d-0001.png"
out=$("$IMG" compare "$RUN/cubic3d-0001.png" "$WORK/ref/view.png" --indexed --mask $BOTTOM) ||
    fail "F12 did not save the view's picture: $out"

# im_b N: Im b of the views file's table N.
im_b() {
    awk -v n="$1" '/^\[\[picture\]\]/ { t++ } t == n && /^im_b = / { print $3 }' \
        "$RUN/cubic3d-views.toml"
}

# saved_view N: S saved table N of the views file, whose picture the window shows.
saved_view() {
    local deadline=$(($(now_ms) + 10000))
    until (($(grep -c '^\[\[picture\]\]' "$RUN/cubic3d-views.toml") >= $1)); do
        alive
        (($(now_ms) < deadline)) || fail "S saved no view $1: $(cat "$RUN.err")"
        sleep 0.05
    done
    "$RENDER" --pictures "$RUN/cubic3d-views.toml" --picture "$1" --output "$WORK/ref/view$1.png" \
        >/dev/null || fail "the render tool does not read view $1"
}

step "P plays Im b; F12 saves the view on the screen and stops the play there"
key p
sleep 0.4
key F12
wait_file "$RUN/cubic3d-0002.png"
key s
saved_view 2
out=$("$IMG" compare "$RUN/cubic3d-0002.png" "$WORK/ref/view2.png" --indexed --mask $BOTTOM \
    --mask 0,0,48,8) || fail "F12 during the play did not save the view on the screen: $out"
wait_screen "the view the play stopped at" "$WORK/ref/view2.png" --mask $BOTTOM --mask 0,0,48,8
awk -v a="$(im_b 1)" -v b="$(im_b 2)" 'BEGIN { exit !(b > a) }' ||
    fail "P did not play Im b up: $(im_b 1), then $(im_b 2)"

step "Shift+P plays it down; Space stops it"
key shift+p
sleep 0.3
key space
key s
saved_view 3
wait_screen "the view the play back stopped at" "$WORK/ref/view3.png" --mask $BOTTOM \
    --mask 0,0,48,8
awk -v a="$(im_b 2)" -v b="$(im_b 3)" 'BEGIN { exit !(b < a) }' ||
    fail "Shift+P did not play Im b down: $(im_b 2), then $(im_b 3)"

step "Esc ends it"
key Escape
wait_end

# wait_panel WHAT X Y: the window shows beside the picture the render
# tool's Julia panel of the sample at screen pixel X Y of picture 1, and
# the strip with the pointer there and the panel's line.
PANELS=0
wait_panel() {
    local what=$1 sample ref deadline out=""
    sample=$("$IMG" sample "$WORK/seven.toml" 1 "$2" "$3") || fail "$what: no sample at $2 $3"
    ref=$WORK/ref/julia-$((++PANELS)).png
    "$RENDER" --picture 1 --julia "$sample" --size 480x480 --output "$ref" >/dev/null ||
        fail "the render tool draws no panel for $sample"
    deadline=$(($(now_ms) + 20000))
    SHOT=$WORK/shot-$((++SHOTS)).png
    until window_shot "$SHOT" 2>/dev/null && out=$("$IMG" panel "$SHOT" "$ref" 640,0,480,480); do
        alive
        (($(now_ms) < deadline)) || fail "$what: the panel never showed it ($SHOT: $out)"
        sleep 0.1
    done
    wait_strip "$what: the strip" "$WORK/seven.toml" "$2" "$3"
}

step "J: the Julia panel beside the picture follows the pointer"
(cd "$RUN" && exec env -u CUBIC3D_ADAPTER CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$CUBIC3D" --explore >"$WORK/julia.out" \
    2>"$RUN.err") &
PROG_PID=$!
find_window
wait_size "1280 1040"
# J once picture 1 is on the screen, as one would press it.
wait_screen "picture 1" "$WORK/ref/pic1.png" --mask $BOTTOM
key j
# 640 + 480 wide and five strip lines: twice would not fit the desktop.
wait_size "1120 530"
CROP=640x480+0+0
COMPARE_ARGS=(--scale 1)
wait_screen "picture 1 beside the panel" "$WORK/ref/pic1.png" --mask $BOTTOM
read -r X Y < <("$IMG" point "$WORK/seven.toml" 1)
xdotool mousemove --window "$WIN" "$X" "$Y"
wait_panel "the panel of the sample at $X $Y" "$X" "$Y"
# Another point of the picture, whose sample has another panel.
for d in 30 -30 60 -60; do
    X2=$((X + d)) Y2=$((Y + 10))
    "$IMG" sample "$WORK/seven.toml" 1 "$X2" "$Y2" >/dev/null 2>&1 && break
done
xdotool mousemove --window "$WIN" "$X2" "$Y2"
wait_panel "the panel followed the pointer to $X2 $Y2" "$X2" "$Y2"
if "$IMG" panel "$SHOT" "$WORK/ref/julia-1.png" 640,0,480,480 >/dev/null; then
    fail "the panel at $X2 $Y2 is still the one of $X $Y"
fi
key j
wait_size "1280 1040"
key Escape
wait_end
CROP=1280x960+0+0
COMPARE_ARGS=(--scale 2)

step "E in the picture cycle: explore mode at its picture, the window grown for the strip"
(cd "$RUN" && exec env -u CUBIC3D_ADAPTER CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer \
    SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$CUBIC3D" >"$WORK/cycle.out" 2>"$RUN.err") &
PROG_PID=$!
find_window
wait_size "1280 960"
wait_screen "picture 1 of the cycle" "$WORK/ref/pic1.png" --mask $BOTTOM
# The pointer off the window: no read-out.
xdotool mousemove 2 2
key e
wait_size "1280 1040"
wait_screen "picture 1 in explore mode" "$WORK/ref/pic1.png" --mask $BOTTOM
wait_strip "explore mode from the cycle" "$WORK/seven.toml" 0 0

step "Esc: back to the picture cycle in its own window; Esc ends it"
key Escape
wait_size "1280 960"
wait_screen "picture 1 of the cycle again" "$WORK/ref/pic1.png" --mask $BOTTOM
key Escape
wait_end
stop_desktop

OK=1
echo "explore test passed"
