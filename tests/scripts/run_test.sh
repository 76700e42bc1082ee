#!/usr/bin/env bash
# run.sh builds in the repository but starts the program where the user
# stands, with the user's arguments as given. Tried on a copy of run.sh in a
# tree of its own, whose deps.sh, cmake and program only say what they got.
#
#   run_test.sh RUN.SH
set -euo pipefail
RUNSH=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-run.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

REPO=$WORK/repo
mkdir -p "$REPO/scripts" "$WORK/bin" "$WORK/user dir"
cp "$RUNSH" "$REPO/run.sh"
printf '#!/bin/sh\necho "deps in $(pwd): [$*]" >>"%s/log"\n' "$WORK" >"$REPO/scripts/deps.sh"
# cmake: remembers where it ran and with what; the build makes a program
# that prints its working directory and its arguments, one a line.
cat >"$WORK/bin/cmake" <<EOT
#!/bin/sh
echo "cmake in \$(pwd): \$*" >>"$WORK/log"
if [ "\$1" = --build ]; then
    mkdir -p "\$2/src/platform/sdl"
    printf '#!/bin/sh\npwd\nfor a in "\$@"; do echo "[\$a]"; done\n' >"\$2/src/platform/sdl/cubic3d"
    chmod +x "\$2/src/platform/sdl/cubic3d"
fi
EOT
chmod +x "$REPO/scripts/deps.sh" "$WORK/bin/cmake"

out=$(cd "$WORK/user dir" && PATH="$WORK/bin:$PATH" "$REPO/run.sh" drivers "two words" "" '$HOME')
want=$(printf '%s\n' "$WORK/user dir" "[drivers]" "[two words]" "[]" '[$HOME]')
[[ $out == "$want" ]] || fail "the program got:
$out
instead of:
$want"
grep -q "^cmake in .*: -S $REPO -B $REPO/build-run " "$WORK/log" ||
    fail "not configured in the repository: $(cat "$WORK/log")"
grep -q "^cmake in .*: --build $REPO/build-run " "$WORK/log" ||
    fail "not built in the repository: $(cat "$WORK/log")"
# The render tool as well, which the README's examples use.
grep -q "^cmake in .*: --build $REPO/build-run .*--target .*cubic3d-render" "$WORK/log" ||
    fail "the render tool is not built: $(cat "$WORK/log")"
# build/ is ./test.sh's, with warnings as errors: run.sh leaves it alone.
if grep -q -e " $REPO/build " -e 'C3_WERROR=ON' "$WORK/log"; then
    fail "run.sh uses ./test.sh's build or its settings: $(cat "$WORK/log")"
fi
# Only what building and running need, not the test tools.
grep -qx "deps in .*: \[\]" "$WORK/log" || fail "run.sh asks deps.sh for more: $(cat "$WORK/log")"
echo "run.sh test passed"
