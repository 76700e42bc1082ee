#!/usr/bin/env bash
# package.sh --install builds the package and installs it with apt, as root
# without sudo (which a minimal system lacks), as another user through sudo.
# Tried on a copy of the scripts in a tree of their own, with stand-ins for
# deps.sh, cmake, cpack, dpkg-buildflags, id, sudo and apt-get.
#
#   package_sh_test.sh SCRIPTS-DIR
set -euo pipefail
SCRIPTS=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-package-sh.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

REPO=$WORK/repo
mkdir -p "$REPO/scripts" "$WORK/bin"
cp "$SCRIPTS/package.sh" "$SCRIPTS/apt.sh" "$REPO/scripts/"
stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
stub "$REPO/scripts/deps.sh" 'exit 0'
stub "$WORK/bin/cmake" 'exit 0'
stub "$WORK/bin/cpack" ': >cubic3d_1.0.0_amd64.deb'
stub "$WORK/bin/dpkg-buildflags" 'echo -O2'
stub "$WORK/bin/id" 'echo "$UID_IS"'
stub "$WORK/bin/sudo" "echo \"sudo \$1\" >>'$WORK/log'; exec \"\$@\""
stub "$WORK/bin/apt-get" "echo \"apt-get \$*\" >>'$WORK/log'"

for uid in 0 1000; do
    : >"$WORK/log"
    mkdir -p "$REPO/build-package"
    out=$(cd "$WORK" && UID_IS=$uid PATH="$WORK/bin:$PATH" "$REPO/scripts/package.sh" --install) ||
        fail "package.sh --install (uid $uid) failed"
    [[ $out == build-package/cubic3d_1.0.0_amd64.deb ]] || fail "package.sh printed: $out"
    grep -q '^apt-get .*install .*\./build-package/cubic3d_1\.0\.0_amd64\.deb$' "$WORK/log" ||
        fail "the package was not installed with apt (uid $uid): $(cat "$WORK/log")"
    if ((uid == 0)); then
        ! grep -q '^sudo' "$WORK/log" || fail "package.sh asks sudo as root: $(cat "$WORK/log")"
    else
        grep -q '^sudo apt-get' "$WORK/log" || fail "package.sh does not ask sudo: $(cat "$WORK/log")"
    fi
done
# Without --install it builds only.
: >"$WORK/log"
(cd "$WORK" && UID_IS=0 PATH="$WORK/bin:$PATH" "$REPO/scripts/package.sh" >/dev/null)
[[ ! -s $WORK/log ]] || fail "package.sh alone installed: $(cat "$WORK/log")"
echo "package.sh test passed"
