#!/usr/bin/env bash
# Every render example of the README works as it stands, one after the
# other, after ./run.sh alone: each names the render tool that run.sh
# builds (build-run/tools/cubic3d-render, here the build's own), and is run
# in a scratch folder that has the repository's examples/ and docs/.
#
#   readme_examples_test.sh REPOSITORY CUBIC3D-RENDER
set -euo pipefail
REPO=$(realpath "$1")
RENDER=$(realpath "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-examples.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

TOOL=build-run/tools/cubic3d-render
# The examples: the commands of the code blocks that start the render tool
# or make a folder for it.
mapfile -t examples < <(
    sed -n "s|^    \\(mkdir .*\\)|\\1|p; s|^    \\(\\(build[^ ]*/\\)\\?tools/cubic3d-render .*\\)|\\1|p" \
        "$REPO/README.md"
)
((${#examples[@]} >= 5)) || fail "only ${#examples[@]} examples found in the README"
ln -s "$REPO/examples" "$REPO/docs" "$WORK/"
for e in "${examples[@]}"; do
    case $e in
        mkdir* | "$TOOL "*) ;;
        *) fail "the example names a render tool that ./run.sh does not build: $e" ;;
    esac
    echo "$e"
    (cd "$WORK" && bash -c "${e//$TOOL/$RENDER}") >"$WORK/out" 2>&1 ||
        fail "the example failed: $e
$(tail -n 5 "$WORK/out")"
done
echo "readme examples test passed (${#examples[@]} examples)"
