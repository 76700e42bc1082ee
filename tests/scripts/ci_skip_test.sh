#!/usr/bin/env bash
# The window tests' skip (tests/support/desktop.sh): exit code 77 with the
# reason, which ctest counts as skipped; in CI (CI=true) a failure instead.
#
#   ci_skip_test.sh REPOSITORY
set -euo pipefail
DESKTOP=$(realpath "$1")/tests/support/desktop.sh
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-skip.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

die() {
    echo "FAIL: $*" >&2
    exit 1
}

skipping() {
    (
        # shellcheck source=../support/desktop.sh
        source "$DESKTOP"
        skip "sway is not installed"
    ) >"$WORK/out" 2>&1
}
status=0
env -u CI bash -c "$(declare -f skipping); DESKTOP='$DESKTOP' WORK='$WORK' skipping" || status=$?
((status == 77)) || die "outside CI the skip exits with $status: $(cat "$WORK/out")"
grep -qx 'skipped: sway is not installed' "$WORK/out" || die "the skip says: $(cat "$WORK/out")"
status=0
CI=true bash -c "$(declare -f skipping); DESKTOP='$DESKTOP' WORK='$WORK' skipping" || status=$?
((status == 1)) || die "in CI the skip exits with $status: $(cat "$WORK/out")"
grep -q 'FAIL: CI=true, where no test may be skipped: sway is not installed' "$WORK/out" ||
    die "in CI the skip says: $(cat "$WORK/out")"
echo "CI skip test passed"
