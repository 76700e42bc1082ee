#!/usr/bin/env bash
# The Debian package, tried as a user would:
#   1. scripts/package.sh builds it; lintian finds no error in it;
#   2. unpacked into a temporary root: desktop-file-validate and appstreamcli
#      pass on its menu entry and metadata, the icons have their sizes, man
#      renders both manual pages without a warning and they name every option
#      and setting that --help shows; the unpacked programs run from another
#      working directory, and the menu entry's command opens a window (under
#      Xvfb);
#   3. as root only: dpkg -i installs it, the programs and manual pages are
#      found from the PATH and MANPATH, and dpkg -r removes it, leaving none
#      of its files behind.
#
#   package_test.sh [REFERENCE-RENDER-TOOL]
#
# With a render tool (the build's), the unpacked one must draw the same PNG.
set -euo pipefail

if [[ -z ${C3_PACKAGE_LIMITED:-} ]]; then
    export C3_PACKAGE_LIMITED=1
    exec timeout -k 10 600 "$0" "$@"
fi

HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
REFERENCE=${1:+$(realpath "$1")}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-package.XXXXXX")
XVFB_PID="" WM_PID="" PROG_PID="" INSTALLED=0 OK=0

# shellcheck source=../support/desktop.sh
. "$HERE/../support/desktop.sh"

cleanup() {
    stop_pid "$PROG_PID"
    stop_pid "$WM_PID"
    stop_pid "$XVFB_PID"
    # A failed run must not leave the package on the system.
    if ((INSTALLED)); then
        dpkg -r cubic3d >/dev/null 2>&1 || true
    fi
    if ((OK)) && [[ -z ${C3_PACKAGE_KEEP:-} ]]; then
        rm -rf "$WORK"
    else
        echo "work directory kept: $WORK" >&2
    fi
}
trap cleanup EXIT
trap 'exit 124' TERM INT

CHECKS=0
ok() {
    CHECKS=$((CHECKS + 1))
    echo "ok: $*"
}

# ---- 1. Build and lint ---------------------------------------------------------

DEB=$("$REPO/scripts/package.sh" | tail -n1)
DEB=$REPO/$DEB
[[ $(basename "$DEB") =~ ^cubic3d_[0-9.]+_$(dpkg --print-architecture)\.deb$ ]] ||
    fail "unexpected package name $(basename "$DEB")"
VERSION=$(dpkg-deb -f "$DEB" Version)
ok "scripts/package.sh built $(basename "$DEB")"

DEPENDS=$(dpkg-deb -f "$DEB" Depends)
for lib in libc6 libsdl2 libpng16 libgif7 libstdc++6; do
    [[ $DEPENDS == *"$lib"* ]] || fail "Depends lacks $lib: $DEPENDS"
done
ok "depends on the runtime libraries: $DEPENDS"

lintian --fail-on error --info "$DEB" >"$WORK/lintian.txt" 2>&1 ||
    fail "lintian: $(grep -v '^N:' "$WORK/lintian.txt")"
grep -v -e '^N:' -e 'running with root privileges' "$WORK/lintian.txt" || true
ok "lintian reports no error"

# ---- 2. Unpacked ---------------------------------------------------------------

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
ELSEWHERE=$WORK/elsewhere
mkdir -p "$ELSEWHERE"

DESKTOP=$ROOT/usr/share/applications/cubic3d.desktop
out=$(desktop-file-validate "$DESKTOP" 2>&1) || fail "desktop-file-validate: $out"
if grep -qE '(error|warning):' <<<"$out"; then
    fail "desktop-file-validate: $out"
fi
ok "desktop-file-validate passes the menu entry"

metainfo=("$ROOT"/usr/share/metainfo/*.metainfo.xml)
((${#metainfo[@]} == 1)) || fail "not one metainfo file: ${metainfo[*]}"
appstreamcli validate --no-net "${metainfo[0]}" >"$WORK/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$WORK/appstream.txt")"
appstreamcli validate-tree --no-net "$ROOT" >"$WORK/appstream-tree.txt" 2>&1 ||
    fail "appstreamcli validate-tree: $(cat "$WORK/appstream-tree.txt")"
grep -q "<release version=\"$VERSION\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" \
    "${metainfo[0]}" || fail "the metadata has no release $VERSION with a date"
grep -q '<screenshot type="default">' "${metainfo[0]}" || fail "the metadata has no screenshot"
ok "appstreamcli validates the metadata (release $VERSION, a screenshot)"

for size in 48 128 256; do
    icon=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/cubic3d.png
    [[ $(file -b "$icon") == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
        fail "$icon: $(file -b "$icon")"
done
ok "icons of 48, 128 and 256 pixels"

# Both pages render without a warning (as lintian's check runs man), and
# name every option and CUBIC3D_ setting that --help lists.
for page in man6/cubic3d.6.gz man1/cubic3d-render.1.gz; do
    file=$ROOT/usr/share/man/$page
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" \
        >/dev/null 2>"$WORK/man.err" || fail "man -l $page failed: $(cat "$WORK/man.err")"
    [[ ! -s $WORK/man.err ]] || fail "man -l $page warns: $(cat "$WORK/man.err")"
    program=$(basename "$page" | sed 's/\.[0-9]\.gz$//')
    text=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$file" 2>/dev/null | col -b)
    help=$("$ROOT/usr/bin/$program" --help)
    while read -r word; do
        [[ $text == *"$word"* ]] || fail "$page does not mention $word, which --help lists"
    done < <(grep -oE -- '--[a-z][a-z-]*|CUBIC3D_[A-Z_]+' <<<"$help" | sort -u)
done
ok "man -l renders both pages without a warning; they cover --help"

cd "$ELSEWHERE"
[[ $("$ROOT/usr/bin/cubic3d" --version) == "cubic3d $VERSION" ]] ||
    fail "unpacked cubic3d --version: $("$ROOT/usr/bin/cubic3d" --version)"
"$ROOT/usr/bin/cubic3d-render" --picture 1 --output bild1.png
[[ $(file -b bild1.png) == "PNG image data, 640 x 480, 4-bit colormap"* ]] ||
    fail "bild1.png: $(file -b bild1.png)"
if [[ -n $REFERENCE ]]; then
    # Without the time line, which shows the clock's time, the pictures match.
    "$ROOT/usr/bin/cubic3d-render" --picture 1 --erase --output erased.png
    "$REFERENCE" --picture 1 --erase --output reference.png
    cmp -s erased.png reference.png || fail "the packaged render tool draws another picture"
fi
ok "the unpacked cubic3d --version and cubic3d-render --picture 1 run from $ELSEWHERE"

# The menu entry's command, with the unpacked programs first on the PATH,
# opens a window (not the full screen) on an X server of 1600 x 1200.
read -ra EXEC <<<"$(sed -n 's/^Exec=//p' "$DESKTOP")"
# A window manager in its stock configuration, which carries out full screen.
start_desktop 1600x1200 /etc/xdg/openbox/rc.xml
(exec env -u CUBIC3D_WINDOW -u CUBIC3D_ADAPTER -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY \
    PATH="$ROOT/usr/bin:$PATH" SDL_AUDIODRIVER=dummy "${EXEC[@]}" \
    >"$WORK/menu.out" 2>"$WORK/menu.err") &
PROG_PID=$!
deadline=$(($(now_ms) + 20000))
WIN=""
until [[ -n $WIN ]]; do
    kill -0 "$PROG_PID" 2>/dev/null || fail "the menu's command ended: $(cat "$WORK/menu.err")"
    (($(now_ms) < deadline)) || fail "the menu's command opened no window"
    WIN=$(xdotool search --onlyvisible --name '^cubic3d$' 2>/dev/null | head -n1 || true)
    [[ -n $WIN ]] || sleep 0.05
done
# Full screen would follow the first map within moments: watch for a while.
deadline=$(($(now_ms) + 1500))
while (($(now_ms) < deadline)); do
    eval "$(xdotool getwindowgeometry --shell "$WIN")"
    ((WIDTH < 1600 && HEIGHT < 1200)) ||
        fail "the menu's command fills the screen (${WIDTH}x$HEIGHT)"
    if xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; then
        fail "the menu's command starts in full screen"
    fi
    sleep 0.1
done
kill -TERM "$PROG_PID"
rc=0
wait "$PROG_PID" || rc=$?
PROG_PID=""
((rc == 0)) || fail "cubic3d ended with $rc on SIGTERM: $(cat "$WORK/menu.err")"
stop_pid "$WM_PID"
stop_pid "$XVFB_PID"
WM_PID="" XVFB_PID=""
unset DISPLAY
ok "the menu's command (${EXEC[*]}) opens a ${WIDTH}x$HEIGHT window"

# ---- 3. Installed (root only) ----------------------------------------------------

if (($(id -u) != 0)); then
    echo "skipped: installing with dpkg -i (needs root)"
    OK=1
    echo "package: $CHECKS passed, 0 failed"
    exit 0
fi

# One installing run at a time on this machine.
LOCK=/run/lock/cubic3d-package-test.lock
[[ -d /run/lock ]] || LOCK=/tmp/cubic3d-package-test.lock
exec 9>"$LOCK"
flock -w 600 9 || fail "another package test holds $LOCK"

mapfile -t FILES < <(dpkg-deb --fsys-tarfile "$DEB" | tar -t | sed -n 's|^\./|/|; /[^/]$/p')
status=$(dpkg-query -W -f='${db:Status-Status}' cubic3d 2>/dev/null || true)
if [[ -n $status && $status != not-installed ]]; then
    echo "skipped: installing with dpkg -i (cubic3d is on this system already: $status)"
    OK=1
    echo "package: $CHECKS passed, 0 failed"
    exit 0
fi
for f in "${FILES[@]}"; do
    [[ ! -e $f && ! -L $f ]] || fail "$f exists before the package is installed"
done

# dpkg waits for no lock: try again while apt or dpkg of another job has it.
dpkg_locked() {
    local tries out
    for ((tries = 0; tries < 90; tries++)); do
        if out=$("$@" 2>&1); then
            return 0
        fi
        grep -qi 'lock' <<<"$out" || fail "$*: $out"
        sleep 2
    done
    fail "$*: the dpkg lock stayed taken: $out"
}

INSTALLED=1
dpkg_locked dpkg -i "$DEB"
[[ $(dpkg-query -W -f='${db:Status-Status}' cubic3d) == installed ]] ||
    fail "dpkg -i did not install cubic3d"
ok "dpkg -i installs the package"

cd "$ELSEWHERE"
rm -f bild1.png
[[ $(command -v cubic3d) == /usr/bin/cubic3d ]] || fail "cubic3d on the PATH is $(command -v cubic3d)"
[[ $(cubic3d --version) == "cubic3d $VERSION" ]] || fail "cubic3d --version: $(cubic3d --version)"
# The menu entry's command line, as a launcher runs it.
read -ra EXEC <<<"$(sed -n 's/^Exec=//p' /usr/share/applications/cubic3d.desktop)"
[[ $("${EXEC[@]}" --version) == "cubic3d $VERSION" ]] || fail "${EXEC[*]} --version failed"
cubic3d-render --picture 1 --output bild1.png
[[ $(file -b bild1.png) == "PNG image data, 640 x 480"* ]] || fail "bild1.png: $(file -b bild1.png)"
[[ $(man -w cubic3d) == /usr/share/man/man6/cubic3d.6.gz ]] || fail "man -w cubic3d: $(man -w cubic3d)"
[[ $(man -w cubic3d-render) == /usr/share/man/man1/cubic3d-render.1.gz ]] ||
    fail "man -w cubic3d-render: $(man -w cubic3d-render)"
ok "installed: cubic3d and cubic3d-render run from the PATH, man finds both pages"

dpkg_locked dpkg -r cubic3d
INSTALLED=0
status=$(dpkg-query -W -f='${db:Status-Status}' cubic3d 2>/dev/null || true)
[[ -z $status || $status == not-installed ]] || fail "after dpkg -r, cubic3d is $status"
for f in "${FILES[@]}"; do
    [[ ! -e $f && ! -L $f ]] || fail "$f is left after dpkg -r"
done
[[ ! -e /usr/share/doc/cubic3d ]] || fail "/usr/share/doc/cubic3d is left after dpkg -r"
ok "dpkg -r removes it and leaves none of its ${#FILES[@]} files"

OK=1
echo "package: $CHECKS passed, 0 failed"
