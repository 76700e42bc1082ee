#!/usr/bin/env bash
# The window test: the real cubic3d (SDL back end) in a virtual X server with
# a window manager, used the way a person uses it: keys typed into the focused
# window, screenshots of the window compared pixel by pixel with the render
# tool's pictures.
#
#   window_test.sh CUBIC3D CUBIC3D-RENDER C3E2EIMG
#
# Runs, each with its own X server:
#   1. windowed (CUBIC3D_WINDOW=1, CUBIC3D_SCALE=integer) on a 1600x1200 screen: picture 1, Print
#      Screen twice, a refused key rings the bell, Alt+A rings it and erases
#      nothing, Alt+Enter there and back,
#      Enter to picture 2, A, D twice, then Esc, which ends the process
#      within 200 ms (C3_E2E_EXIT_MS); then, held to one core, Enter twice
#      and Esc during the drawing of picture 3, and Esc;
#   2. windowed: resized, minimised and restored, then closed by the window
#      manager (Alt+F4);
#   3. full screen (the default) on a 1280x1024 screen, under the window
#      manager's stock configuration (which takes Print Screen for a
#      screenshot tool): letterboxed at 2x, F12 saves the screen, then
#      Ctrl+C; a picture file's six pictures (every width and orbit rule),
#      Enter from one to the next and from the last to the first, then Esc;
#      a driver directory that does
#      not exist;
#   4. full screen on a 1366x768 screen, no whole multiple of the picture:
#      it fills the height (1024x768, smoothed); with CUBIC3D_SCALE=integer
#      it is shown once, exactly, with black borders;
#   5. full screen on a bare X server, without a window manager: the whole
#      screen, as under one;
#   and a start with no display at all.
# Every wait polls (screenshots, files, processes) against a deadline; the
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

need_x_tools

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-e2e.XXXXXX")
XVFB_PID="" WM_PID="" PROG_PID=""
PROG_ARGS=()  # the command line of the next start_prog
OK=0
trap e2e_cleanup EXIT
trap 'exit 124' TERM INT

# ---- X server and window manager ------------------------------------------

# start_x SIZE [stock | bare]: the window manager with the test's
# configuration, with the one Debian installs, or none.
start_x() {
    local config=$HERE/openbox-rc.xml
    if [[ ${2:-} == stock ]]; then
        config=/etc/xdg/openbox/rc.xml
    elif [[ ${2:-} == bare ]]; then
        config=none
    fi
    start_desktop "$1" "$config"
}

stop_x() {
    stop_desktop
}

# ---- The program -------------------------------------------------------------

# start_prog NAME [VAR=VALUE...]: cubic3d in its own directory $WORK/NAME,
# output in NAME.out and NAME.err.
start_prog() {
    RUN=$WORK/$1
    shift
    mkdir -p "$RUN"
    (cd "$RUN" && exec env -u CUBIC3D_WINDOW -u CUBIC3D_ADAPTER -u CUBIC3D_SCALE SDL_VIDEODRIVER=x11 "$@" \
        "$CUBIC3D" "${PROG_ARGS[@]}" >"$RUN.out" 2>"$RUN.err") &
    PROG_PID=$!
}

# The program must end within ms milliseconds; its exit code goes to RC.
wait_exit() {
    local ms=$1 deadline=$(($(now_ms) + $1))
    while kill -0 "$PROG_PID" 2>/dev/null; do
        (($(now_ms) < deadline)) || fail "cubic3d still runs ${ms} ms later"
        sleep 0.01
    done
    RC=0
    wait "$PROG_PID" || RC=$?
    PROG_PID=""
}

# The visible window of the program, focused. xdotool waits for the window
# to be mapped, and for it to be made active (by the window manager; on a
# bare X server it is given the focus itself), however long a loaded
# machine takes, within the test's time limit.
find_window() {
    WIN=$(timeout 60 xdotool search --sync --onlyvisible --name '^cubic3d$' 2>/dev/null |
        head -n1) || true
    alive
    [[ -n $WIN ]] || fail "no cubic3d window"
    local deadline=$(($(now_ms) + 60000))
    until [[ $(xdotool getwindowfocus 2>/dev/null) == "$WIN" ]]; do
        alive
        (($(now_ms) < deadline)) || fail "the cubic3d window does not get the focus"
        if [[ -n $WM_PID ]]; then
            timeout 10 xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || true
        else
            timeout 10 xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || true
        fi
    done
}

# The window's place on the screen: "X Y W H".
geometry() {
    xwininfo -id "$WIN" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}

window_size() {
    geometry | cut -d' ' -f3-4
}

wait_geometry() {
    local want=$1 what=$2 deadline=$(($(now_ms) + 10000)) got
    until got=$(geometry) && [[ $got == "$want" ]]; do
        (($(now_ms) < deadline)) || fail "$what: the window is at $got, not $want"
        sleep 0.05
    done
}

map_state() {
    xwininfo -id "$WIN" | awk '/Map State/ { print $NF }'
}

wait_mapped() {
    local want=$1 what=$2 deadline=$(($(now_ms) + 10000))
    until [[ $(map_state) == "$want" ]]; do
        alive
        (($(now_ms) < deadline)) || fail "$what: the window is $(map_state), not $want"
        sleep 0.05
    done
}

key() {
    alive
    xdotool key --delay 40 "$@"
}

shot() {
    import -window "$WIN" "png24:$1"
}

# The audio dump: 48000 mono 32-bit float samples a second.
audio_size() {
    stat -c %s "$RUN/audio.raw" 2>/dev/null || echo 0
}

# Wait until the dump has grown by ms milliseconds of sound; its size goes to AT.
audio_wait() {
    local ms=$1 deadline=$(($(now_ms) + 10000))
    local want=$(($(audio_size) + ms * 48 * 4))
    while AT=$(audio_size) && ((AT < want)); do
        (($(now_ms) < deadline)) || fail "the audio dump does not grow ($AT bytes)"
        sleep 0.02
    done
}

# ---- References -----------------------------------------------------------

R=$WORK/ref
mkdir -p "$R"
for n in 1 2 3; do
    "$RENDER" --picture "$n" --output "$R/pic$n.png" >/dev/null
done
"$RENDER" --picture 2 --erase --output "$R/pic2-erased.png" >/dev/null
# The bottom text row: the stopwatch's line, whose time differs, starts with
# "Zeit = "; the demo label "Demo ein" drawn over the erased picture, then
# erased in colour 0 and "Demo aus" drawn.
BOTTOM=0,471,640,8
"$IMG" draw "$R/pic1.png" "$R/zeit.png" text 10 0 471 "Zeit = "
"$IMG" draw "$R/pic2-erased.png" "$R/demo-ein.png" text 10 0 471 "Demo ein"
"$IMG" draw "$R/demo-ein.png" "$R/demo-aus.png" text 0 0 471 "Demo ein" text 10 0 471 "Demo aus"
"$IMG" draw "$R/pic1.png" "$R/bild3.png" clear text 10 0 0 "Bild 3"

# ---- No display -------------------------------------------------------------

step "no display: Fehler: -2, the reason and exit code 1"
rc=0
out=$(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
    timeout 10 "$CUBIC3D" 2>"$WORK/nodisplay.err") || rc=$?
((rc == 1)) || fail "without a display the exit code is $rc, not 1"
[[ $out == "Fehler: -2 bei Graphic - INIT" ]] || fail "without a display it says: $out"
# One line with SDL's reason, and no line of SDL's or libwayland's own.
grep -qx 'cubic3d: no display could be opened: .*' "$WORK/nodisplay.err" &&
    (($(wc -l <"$WORK/nodisplay.err") == 1)) ||
    fail "without a display standard error says: $(cat "$WORK/nodisplay.err")"

# ---- Run 1: windowed --------------------------------------------------------

start_x 1600x1200
step "windowed: picture 1"
# Whole-number scaling (CUBIC3D_SCALE=integer) in runs 1 and 2, so that full
# screen (1600 x 1200 is 2.5 times the picture) and a resized window are
# compared pixel by pixel.
start_prog win CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=audio.raw
find_window
# 640 x 480 at the largest whole number that fits 1600 x 1200: 2.
[[ $(window_size) == "1280 960" ]] || fail "the window is $(window_size), not 1280 960"
wait_screen "picture 1" "$R/pic1.png" --scale 2 --mask $BOTTOM
wait_screen "the time line of picture 1" "$R/zeit.png" --region 0,471,56,8
cp "$SHOT" "$WORK/win-pic1.png"

step "Print Screen: cubic3d-0001.png, then cubic3d-0002.png"
key Print
wait_file "$RUN/cubic3d-0001.png"
"$IMG" compare "$RUN/cubic3d-0001.png" "$R/pic1.png" --indexed --mask $BOTTOM >/dev/null ||
    fail "cubic3d-0001.png is not picture 1 in indices: $("$IMG" compare "$RUN/cubic3d-0001.png" "$R/pic1.png" --indexed --mask $BOTTOM)"
# The time line too is what the window showed.
"$IMG" compare "$WORK/win-pic1.png" "$RUN/cubic3d-0001.png" >/dev/null ||
    fail "cubic3d-0001.png is not what the window shows"
cp "$RUN/cubic3d-0001.png" "$WORK/first.png"
key Print
wait_file "$RUN/cubic3d-0002.png"
cmp -s "$RUN/cubic3d-0001.png" "$WORK/first.png" || fail "the second Print Screen changed cubic3d-0001.png"
"$IMG" compare "$RUN/cubic3d-0002.png" "$RUN/cubic3d-0001.png" --indexed >/dev/null ||
    fail "cubic3d-0002.png is not the same screen"

step "a refused key rings the bell"
# The end-of-picture beep is long over; x is no command and rings the bell
# (125 ms). The dump is written in blocks, so each span gets a margin.
audio_wait 100
a0=$AT
key x
audio_wait 400
"$IMG" audio "$RUN/audio.raw" "$a0" "$AT" --sound >/dev/null || fail "x rang no bell"
audio_wait 200
a1=$AT

step "Alt+A is an extended key: one bell, nothing erased"
key alt+a
audio_wait 400
"$IMG" audio "$RUN/audio.raw" "$a1" "$AT" --sound >/dev/null || fail "Alt+A rang no bell"
wait_screen "picture 1 with its grid after Alt+A" "$WORK/win-pic1.png" --scale 2
audio_wait 200
a2=$AT

step "Alt+Enter: full screen and back"
read -r wx wy _ _ <<<"$(geometry)"
key alt+Return
wait_geometry "0 0 1600 1200" "full screen"
wait_screen "picture 1 in full screen" "$WORK/win-pic1.png" --scale 2
key alt+Return
wait_geometry "$wx $wy 1280 960" "back from full screen"
wait_screen "picture 1 back in the window" "$WORK/win-pic1.png" --scale 2
# Neither Enter reached the program: no bell, and still picture 1.
audio_wait 300
"$IMG" audio "$RUN/audio.raw" "$a2" "$AT" --silent >/dev/null ||
    fail "Alt+Enter rang the bell: $("$IMG" audio "$RUN/audio.raw" "$a2" "$AT" --silent)"

step "Enter: picture 2"
key Return
wait_screen "the caption Bild 2" "$R/pic2.png" --region 0,0,48,8
wait_screen "picture 2" "$R/pic2.png" --mask $BOTTOM
wait_screen "the time line of picture 2" "$R/zeit.png" --region 0,471,56,8

step "A: everything but the volume erased"
key a
wait_screen "picture 2 erased" "$R/pic2-erased.png"

step "D: Demo ein, D: Demo aus"
key d
wait_screen "the label Demo ein" "$R/demo-ein.png"
key d
wait_screen "the label Demo aus" "$R/demo-aus.png"

step "Esc ends the program"
sleep 0.3
alive
# The time from the Esc to the end of the process: xdotool sends the key at
# once (no delay), so counting from before it is, if anything, too long.
t0=$(now_ms)
xdotool key --delay 0 Escape
wait_exit 1000
ms=$(($(now_ms) - t0))
((RC == 0)) || fail "Esc: exit code $RC, not 0"
echo "   ended $ms ms after the Esc"
((ms < ${C3_E2E_EXIT_MS:-200})) ||
    fail "Esc: the process ended $ms ms after the key, not within ${C3_E2E_EXIT_MS:-200} ms"

step "Enter and Esc: picture 3 stopped; Esc ends the program"
# Esc arrives while picture 3 is drawn: it stops the drawing, and the
# command wait follows. On one core (taskset), in a run of its own: on all
# the cores it may use, picture 3 can be finished within the few
# milliseconds between the Return and the Escape that xdotool types, which
# then end the program instead of stopping the drawing.
start_prog stop CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer SDL_AUDIODRIVER=dummy taskset -c 0
find_window
wait_screen "picture 1 on one core" "$R/pic1.png" --scale 2 --mask $BOTTOM
key Return
wait_screen "picture 2 on one core" "$R/pic2.png" --scale 2 --mask $BOTTOM
alive
xdotool key --delay 0 Return Escape
wait_screen "the caption Bild 3" "$R/bild3.png" --region 0,0,48,8
wait_screen "the time line of the stopped picture 3" "$R/zeit.png" --region 0,471,56,8
if "$IMG" compare "$SHOT" "$R/pic3.png" --mask $BOTTOM >/dev/null; then
    fail "Esc did not stop the drawing of picture 3"
fi
key Escape
wait_exit 1000
((RC == 0)) || fail "Esc after the stopped picture: exit code $RC, not 0"
stop_x

# ---- Run 2: closing the window ------------------------------------------------

start_x 1600x1200
step "resized, minimised and restored, then closed"
start_prog close CUBIC3D_WINDOW=1 CUBIC3D_SCALE=integer SDL_AUDIODRIVER=dummy
find_window
wait_screen "picture 1" "$R/pic1.png" --mask $BOTTOM
wait_screen "the time line of picture 1" "$R/zeit.png" --region 0,471,56,8
cp "$SHOT" "$WORK/close-pic1.png"
# 1000 x 700 holds the picture once: scale 1, centred.
xdotool windowsize "$WIN" 1000 700
wait_geometry "$(geometry | cut -d' ' -f1-2) 1000 700" "resized"
wait_screen "picture 1 in the resized window" "$WORK/close-pic1.png" --scale 1
# The server keeps nothing of a hidden window: what shows after the restore
# was presented anew.
xdotool windowminimize "$WIN"
wait_mapped IsUnMapped "minimised"
xdotool windowactivate "$WIN" 2>/dev/null || true
wait_mapped IsViewable "restored"
find_window
wait_screen "picture 1 after the restore" "$WORK/close-pic1.png" --scale 1
# Alt+F4 goes to the window that has the focus: make sure that is ours (on
# a loaded machine the restore may not have given it back yet).
timeout 5 xdotool windowactivate --sync "$WIN" 2>/dev/null ||
    timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null || true
key alt+F4
wait_exit 5000
((RC == 0)) || fail "closing the window: exit code $RC, not 0"
stop_x

# ---- Run 3: full screen -----------------------------------------------------

start_x 1280x1024 stock
step "full screen: the whole screen, 2x, 32-pixel bars"
start_prog full SDL_AUDIODRIVER=dummy
find_window
wait_geometry "0 0 1280 1024" "full screen at start"
wait_screen "picture 1 in full screen" "$R/pic1.png" --scale 2 --mask $BOTTOM
wait_screen "the time line of picture 1" "$R/zeit.png" --region 0,471,56,8

step "F12 under the stock window manager: cubic3d-0001.png"
key F12
wait_file "$RUN/cubic3d-0001.png"
"$IMG" compare "$RUN/cubic3d-0001.png" "$R/pic1.png" --indexed --mask $BOTTOM >/dev/null ||
    fail "cubic3d-0001.png is not picture 1: $("$IMG" compare "$RUN/cubic3d-0001.png" "$R/pic1.png" --indexed --mask $BOTTOM)"
grep -qx 'cubic3d: screen saved as ./cubic3d-0001.png' "$RUN.err" ||
    fail "F12 did not say where it saved: $(cat "$RUN.err")"
# Ctrl+C counts as Esc.
key ctrl+c
wait_exit 1000
((RC == 0)) || fail "Ctrl+C: exit code $RC, not 0"

step "a picture file: pictures 1 to 10 with Enter (16, 32 and 64 bits, each orbit rule, turned cubes), then 1 again"
# Six of the examples in one file, the deep views at 32 and 64 bits among
# them and the orbit from -a, b, +a and both, then picture 1's cube turned
# with each parameter fixed, and the tool's pictures of them.
for f in cut_away from_b_tilted deep_32 deep_64 from_plus_a connectedness_locus; do
    cat "$HERE/../../examples/$f.toml"
    echo
done >"$WORK/mine.toml"
cat "$HERE/turned.toml" >>"$WORK/mine.toml"
for n in 1 2 3 4 5 6 7 8 9 10; do
    "$RENDER" --pictures "$WORK/mine.toml" --picture "$n" --output "$R/mine$n.png" >/dev/null
done
PROG_ARGS=(--pictures "$WORK/mine.toml")
start_prog mine SDL_AUDIODRIVER=dummy
PROG_ARGS=()
find_window
wait_screen "picture 1 of the file" "$R/mine1.png" --scale 2 --mask $BOTTOM
key Return
wait_screen "picture 2 of the file" "$R/mine2.png" --scale 2 --mask $BOTTOM
key Return
wait_screen "picture 3 of the file, at 32 bits" "$R/mine3.png" --scale 2 --mask $BOTTOM
key Return
wait_screen "picture 4 of the file, at 64 bits" "$R/mine4.png" --scale 2 --mask $BOTTOM
key Return
wait_screen "picture 5 of the file, the orbit from +a" "$R/mine5.png" --scale 2 --mask $BOTTOM
key Return
wait_screen "picture 6 of the file, both critical orbits" "$R/mine6.png" --scale 2 --mask $BOTTOM
key Return
for n in 7 8 9 10; do
    wait_screen "picture $n of the file, turned" "$R/mine$n.png" --scale 2 --mask $BOTTOM
    key Return
done
wait_screen "picture 1 of the file again" "$R/mine1.png" --scale 2 --mask $BOTTOM
key Escape
wait_exit 1000
((RC == 0)) || fail "Esc after the picture file: exit code $RC, not 0"

step "a driver directory that does not exist: Fehler: -3, the reason and exit code 1"
rc=0
out=$(cd "$WORK" && timeout 10 "$CUBIC3D" "$WORK/no-such-directory" 2>"$WORK/nodir.err") || rc=$?
((rc == 1)) || fail "with a missing driver directory the exit code is $rc, not 1"
[[ $out == "Fehler: -3 bei Graphic - INIT" ]] || fail "with a missing driver directory it says: $out"
grep -qx "cubic3d: the directory $WORK/no-such-directory does not exist" "$WORK/nodir.err" ||
    fail "with a missing driver directory standard error says: $(cat "$WORK/nodir.err")"
stop_x

# ---- Run 4: a screen that is no whole multiple ---------------------------------

# The lit part of a screenshot: "X Y W H".
lit_box() {
    convert "$1" -fuzz 3% -trim -format '%X %Y %w %h' info: | tr -d +
}

start_x 1366x768
step "full screen on 1366x768: the picture fills the height"
start_prog fill SDL_AUDIODRIVER=dummy
find_window
wait_geometry "0 0 1366 768" "full screen at start"
# The caption's left edge and the time line at the bottom mark the
# picture's 1024 x 768: x from 171, the whole height.
deadline=$(($(now_ms) + 30000))
SHOT=$WORK/shot-fill.png
until shot "$SHOT" 2>/dev/null && read -r bx by bw bh <<<"$(lit_box "$SHOT")" &&
    ((bx >= 170 && bx <= 172 && by <= 2 && by + bh >= 760 && bx + bw <= 1196)); do
    alive
    (($(now_ms) < deadline)) || fail "the picture does not fill the height: lit $(lit_box "$SHOT")"
    sleep 0.1
done
key Escape
wait_exit 1000
((RC == 0)) || fail "Esc: exit code $RC, not 0"

step "CUBIC3D_SCALE=integer on 1366x768: once, exactly, with borders"
start_prog whole CUBIC3D_SCALE=integer SDL_AUDIODRIVER=dummy
find_window
wait_screen "picture 1 at scale 1" "$R/pic1.png" --scale 1 --mask $BOTTOM
key Escape
wait_exit 1000
((RC == 0)) || fail "Esc: exit code $RC, not 0"
stop_x

# ---- Run 5: full screen without a window manager ------------------------------

start_x 1280x1024 bare
step "full screen on a bare X server: the whole screen, as under openbox"
start_prog bare SDL_AUDIODRIVER=dummy
find_window
wait_geometry "0 0 1280 1024" "full screen without a window manager"
wait_screen "picture 1 and its caption in full screen" "$R/pic1.png" --scale 2 --mask $BOTTOM
key Escape
wait_exit 1000
((RC == 0)) || fail "Esc: exit code $RC, not 0"
stop_x

OK=1
echo "window test passed"
