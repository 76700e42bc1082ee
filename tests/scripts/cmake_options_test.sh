#!/usr/bin/env bash
# cmake -S . -B DIR builds the programs without the test libraries when
# told BUILD_TESTING=OFF, and says how when they are missing: configured
# (not built) with GoogleTest and Google Benchmark hidden from CMake.
#
#   cmake_options_test.sh REPOSITORY
set -euo pipefail
REPO=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-cmake.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

HIDE=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
cmake -S "$REPO" -B "$WORK/off" -DBUILD_TESTING=OFF "${HIDE[@]}" >"$WORK/off.log" 2>&1 ||
    fail "BUILD_TESTING=OFF does not configure without the test libraries: $(tail -n 5 "$WORK/off.log")"
grep -q '^C3_TESTS:BOOL=OFF' "$WORK/off/CMakeCache.txt" || fail "BUILD_TESTING=OFF left the tests on"
grep -q '^C3_BENCH:BOOL=OFF' "$WORK/off/CMakeCache.txt" || fail "BUILD_TESTING=OFF left the benchmarks on"
if cmake -S "$REPO" -B "$WORK/on" "${HIDE[@]}" >"$WORK/on.log" 2>&1; then
    fail "configured the tests without GoogleTest"
fi
grep -q 'BUILD_TESTING=OFF' "$WORK/on.log" ||
    fail "without GoogleTest, CMake does not say how to build without it: $(tail -n 5 "$WORK/on.log")"
echo "cmake options test passed"
