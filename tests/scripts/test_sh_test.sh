#!/usr/bin/env bash
# test.sh ends with one line: every stage passed, with its time, or which
# one failed; and it runs the benchmarks once. Tried on a copy of test.sh
# in a tree of its own, whose scripts, tests and tools (cmake, ctest, git,
# clang-format) only say what they got.
#
#   test_sh_test.sh TEST.SH
set -euo pipefail
TESTSH=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-test-sh.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

REPO=$WORK/repo
mkdir -p "$WORK/bin"
cp "$TESTSH" "$WORK/test.sh"
# Every command test.sh runs logs its name; FAILING names the one that fails.
logger() {
    mkdir -p "$(dirname "$1")"
    printf '#!/bin/sh\necho "%s $*" >>"%s/log"\n[ "${FAILING:-}" != "%s" ]\n' \
        "$(basename "$1")" "$WORK" "$(basename "$1")" >"$1"
    chmod +x "$1"
}
for s in scripts/deps.sh scripts/check_includes.sh scripts/check_names.py scripts/web.sh \
    scripts/fuzz.sh scripts/bench_once.sh tests/packaging/package_test.sh \
    tests/web/browser_test.sh; do
    logger "$REPO/$s"
done
for t in cmake ctest git clang-format; do
    logger "$WORK/bin/$t"
done
cp "$WORK/test.sh" "$REPO/test.sh"

run() {
    : >"$WORK/log"
    (cd "$REPO" && PATH="$WORK/bin:$PATH" ./test.sh "$@") >"$WORK/out" 2>&1
}
run || fail "test.sh failed with every stage passing: $(cat "$WORK/out")"
last=$(tail -n 1 "$WORK/out")
[[ $last =~ ^test\.sh:\ every\ stage\ passed\ in\ [0-9]+\ s:\ packages\ [0-9]+\ s,\ formatting\ [0-9]+\ s,\ build\ [0-9]+\ s,\ tests\ [0-9]+\ s,\ window\ tests\ [0-9]+\ s,\ benchmarks\ [0-9]+\ s,\ package\ [0-9]+\ s,\ browser\ [0-9]+\ s,\ sanitizer\ build\ [0-9]+\ s,\ sanitizer\ tests\ [0-9]+\ s,\ sanitizer\ window\ tests\ [0-9]+\ s,\ fuzz\ [0-9]+\ s$ ]] ||
    fail "the last line is: $last"
grep -q '^bench_once.sh .*c3bench' "$WORK/log" || fail "the benchmarks were not run: $(cat "$WORK/log")"
run --quick || fail "test.sh --quick failed: $(cat "$WORK/out")"
last=$(tail -n 1 "$WORK/out")
[[ $last =~ ^test\.sh:\ every\ stage\ passed\ in\ [0-9]+\ s:\ packages\ [0-9]+\ s,\ build\ [0-9]+\ s,\ unit\ tests\ [0-9]+\ s$ ]] ||
    fail "the last line of --quick is: $last"
# A stage that fails is named, after those that passed.
if FAILING=ctest run; then
    fail "test.sh passed with ctest failing"
fi
last=$(tail -n 1 "$WORK/out")
[[ $last =~ ^test\.sh:\ tests\ failed\ after\ [0-9]+\ s\ \(passed:\ packages\ [0-9]+\ s,\ formatting\ [0-9]+\ s,\ build\ [0-9]+\ s\)$ ]] ||
    fail "the last line after a failure is: $last"
echo "test.sh test passed"
