#!/usr/bin/env bash
# The Debian package, tried as a user would:
#   1. scripts/package.sh builds it; lintian finds no error or warning in
#      it, and its fields name no invented address;
#   2. unpacked into a temporary root: desktop-file-validate and appstreamcli
#      pass on its menu entry and metadata, the icons have their sizes, man
#      renders the manual pages without a warning and they name every option
#      and setting that --help shows; the documents the README links to are
#      installed, and the installed README names the installed programs;
#      the licence is MIT everywhere; the unpacked programs run from another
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

lintian --fail-on error,warning --info "$DEB" >"$WORK/lintian.txt" 2>&1 ||
    fail "lintian: $(grep -v '^N:' "$WORK/lintian.txt")"
# What may stay is information (I:), such as the joined strings of the
# programs' texts that lintian takes for spelling mistakes.
if grep -E '^[EW]:' "$WORK/lintian.txt"; then
    fail "lintian warns"
fi
grep -v -e '^N:' -e 'running with root privileges' "$WORK/lintian.txt" || true
ok "lintian reports no error or warning"

# The project has no home page, and no domain or mail address of its own:
# nothing names one (cubic3d.invalid is the name reserved for none).
[[ -z $(dpkg-deb -f "$DEB" Homepage) ]] || fail "the package names a home page"
[[ $(dpkg-deb -f "$DEB" Maintainer) == "cubic3d developers <no-address@cubic3d.invalid>" ]] ||
    fail "Maintainer: $(dpkg-deb -f "$DEB" Maintainer)"
# The description says what cubic3d draws and what its tools do.
DESCRIPTION=$(dpkg-deb -f "$DEB" Description)
for words in "parameter space of cubic polynomials" "cubic3d draws" "explore" \
    "cubic3d-render" "animated" "posters"; do
    grep -qF "$words" <<<"$DESCRIPTION" || fail "the description does not say \"$words\": $DESCRIPTION"
done
ok "no home page, maintainer $(dpkg-deb -f "$DEB" Maintainer), a description of what it draws"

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
if grep -qE '<url|<screenshot|\.example|re-creat' "${metainfo[0]}"; then
    fail "the metadata names an address or speaks of another program: $(cat "${metainfo[0]}")"
fi
grep -qx '  <project_license>MIT</project_license>' "${metainfo[0]}" ||
    fail "the metadata's project licence is not MIT"
# Warnings fail too (validate's exit code counts only errors on some versions).
if grep -qE '^[EW]:' "$WORK/appstream.txt" "$WORK/appstream-tree.txt"; then
    fail "appstreamcli: $(cat "$WORK/appstream.txt" "$WORK/appstream-tree.txt")"
fi
ok "appstreamcli validates the metadata (release $VERSION, MIT, no address)"

# One main category, so that the entry shows once in a menu.
categories=$(sed -n 's/^Categories=//p' "$DESKTOP")
main=0
for c in ${categories//;/ }; do
    case $c in
    AudioVideo | Audio | Video | Development | Education | Game | Graphics | Network | \
        Office | Science | Settings | System | Utility) main=$((main + 1)) ;;
    esac
done
((main == 1)) || fail "the menu entry has $main main categories: $categories"
ok "the menu entry has one main category: $categories"

# The licence: MIT in the machine-readable copyright file, the text of
# LICENSE in it.
DOC=$ROOT/usr/share/doc/cubic3d
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$DOC/copyright" ||
    fail "the copyright file is not in the machine-readable format"
awk '/^Files: \*$/ { getline; getline; print; exit }' "$DOC/copyright" | grep -qx 'License: MIT' ||
    fail "the copyright file does not give MIT for Files: *"
if grep -qi 'all rights reserved\|all-rights-reserved' "$DOC/copyright"; then
    fail "the copyright file reserves all rights"
fi
# Every line of the licence's text (after its copyright line) is there.
while IFS= read -r line; do
    [[ -z $line ]] || grep -qF " $line" "$DOC/copyright" ||
        fail "the copyright file lacks the licence's line: $line"
done < <(tail -n +5 "$REPO/LICENSE")
ok "the copyright file gives the MIT licence of LICENSE"

# The documents: the README, docs/*.md with their pictures and the
# examples with theirs, but not the guide for working on the code. Every
# relative link of the installed README and documents leads to an
# installed file.
for f in "$REPO"/docs/*.md "$REPO"/docs/*.png; do
    [[ -f $DOC/docs/$(basename "$f") ]] || fail "docs/$(basename "$f") is not installed"
done
for f in "$REPO"/examples/*; do
    [[ -f $DOC/examples/$(basename "$f") ]] || fail "examples/$(basename "$f") is not installed"
done
[[ ! -e $DOC/HACKING.md ]] || fail "HACKING.md is installed"
for md in "$DOC/README.md" "$DOC"/docs/*.md; do
    while read -r link; do
        link=${link%%#*}
        [[ -z $link || $link == *HACKING.md ]] && continue
        [[ -e $(dirname "$md")/$link ]] || fail "${md#"$DOC"/} links to $link, which is not installed"
    done < <(grep -oE '\]\([^)]+\)' "$md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:')
done
# The installed README names the installed programs and their examples,
# and says nothing of building from the source tree.
for word in 'build/' 'build-run/' './run.sh' './test.sh' 'HACKING.md' 'source tree -->'; do
    if grep -qF -- "$word" "$DOC/README.md"; then
        fail "the installed README has $word: $(grep -nF -- "$word" "$DOC/README.md")"
    fi
done
grep -q '^    cubic3d-render --picture 3 ' "$DOC/README.md" ||
    fail "the installed README does not show cubic3d-render as a command"
while read -r file; do
    [[ -f $ROOT$file ]] || fail "the installed README names $file, which is not installed"
done < <(grep -oE '/usr/share/doc/cubic3d/[^ ]+' "$DOC/README.md")
ok "README, docs and examples installed; the README's paths are the installed ones"

for size in 48 128 256; do
    icon=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/cubic3d.png
    [[ $(file -b "$icon") == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
        fail "$icon: $(file -b "$icon")"
done
ok "icons of 48, 128 and 256 pixels"

# The pages render without a warning (as lintian's check runs man), and
# the programs' pages name every option and CUBIC3D_ setting that --help
# lists.
for page in man6/cubic3d.6.gz man1/cubic3d-render.1.gz man5/cubic3d-pictures.5.gz; do
    file=$ROOT/usr/share/man/$page
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" \
        >/dev/null 2>"$WORK/man.err" || fail "man -l $page failed: $(cat "$WORK/man.err")"
    [[ ! -s $WORK/man.err ]] || fail "man -l $page warns: $(cat "$WORK/man.err")"
    program=$(basename "$page" | sed 's/\.[0-9]\.gz$//')
    [[ -x $ROOT/usr/bin/$program ]] || continue
    text=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$file" 2>/dev/null | col -b)
    help=$("$ROOT/usr/bin/$program" --help)
    while read -r word; do
        [[ $text == *"$word"* ]] || fail "$page does not mention $word, which --help lists"
    done < <(grep -oE -- '--[a-z][a-z-]*|CUBIC3D_[A-Z_]+' <<<"$help" | sort -u)
done
ok "man -l renders the three pages without a warning; they cover --help"

cd "$ELSEWHERE"
for program in cubic3d cubic3d-render; do
    version=$("$ROOT/usr/bin/$program" --version)
    [[ $(head -n1 <<<"$version") == "$program $VERSION" ]] ||
        fail "unpacked $program --version: $version"
    grep -q 'MIT licence' <<<"$version" || fail "$program --version names no licence: $version"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$ROOT"/usr/share/man/man*/"$program".[16].gz 2>/dev/null)
    grep -q 'MIT licence' <<<"$text" || fail "the manual page of $program names no licence"
done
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

# In CI (CI=true) a part that cannot run fails the test instead.
skip_part() {
    [[ ${CI:-} != true ]] || fail "CI=true, where no test may be skipped: $*"
    echo "skipped: $*"
}
if (($(id -u) != 0)); then
    skip_part "installing with dpkg -i (needs root)"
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
    skip_part "installing with dpkg -i (cubic3d is on this system already: $status)"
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
[[ $(cubic3d --version | head -n1) == "cubic3d $VERSION" ]] || fail "cubic3d --version: $(cubic3d --version)"
# The menu entry's command line, as a launcher runs it.
read -ra EXEC <<<"$(sed -n 's/^Exec=//p' /usr/share/applications/cubic3d.desktop)"
[[ $("${EXEC[@]}" --version | head -n1) == "cubic3d $VERSION" ]] || fail "${EXEC[*]} --version failed"
# And its action "Explore" (--version is taken where it stands).
read -ra EXEC <<<"$(sed -n '/^\[Desktop Action explore\]/,$ s/^Exec=//p' /usr/share/applications/cubic3d.desktop)"
[[ ${EXEC[*]} == *" --explore" ]] || fail "the action Explore runs ${EXEC[*]}"
[[ $("${EXEC[@]}" --version | head -n1) == "cubic3d $VERSION" ]] || fail "${EXEC[*]} --version failed"
cubic3d-render --picture 1 --output bild1.png
[[ $(file -b bild1.png) == "PNG image data, 640 x 480"* ]] || fail "bild1.png: $(file -b bild1.png)"
[[ $(man -w cubic3d) == /usr/share/man/man6/cubic3d.6.gz ]] || fail "man -w cubic3d: $(man -w cubic3d)"
[[ $(man -w cubic3d-render) == /usr/share/man/man1/cubic3d-render.1.gz ]] ||
    fail "man -w cubic3d-render: $(man -w cubic3d-render)"
[[ $(man -w 5 cubic3d-pictures) == /usr/share/man/man5/cubic3d-pictures.5.gz ]] ||
    fail "man -w 5 cubic3d-pictures: $(man -w 5 cubic3d-pictures)"
ok "installed: cubic3d and cubic3d-render run from the PATH, man finds the three pages"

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
