#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite
# in a normal build with the real-window test, the benchmarks once, the
# browser page in headless Chromium, then the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a bounded run of the
# fuzz targets. The Debian package is built and tried on the way. The last
# line says that each stage passed, with its time, or which one failed.
#
#   ./test.sh           everything
#   ./test.sh --quick   builds and runs the unit tests only (ctest -LE e2e in
#                       build/): no window, package, browser, sanitizer or
#                       fuzz runs, for the edit-compile-test loop
#
# It builds in build/ (warnings are errors there), build-san, build-web and
# build-fuzz; ./run.sh has build-run/ of its own.
set -euo pipefail
cd "$(dirname "$0")"
QUICK=0
case ${1:-} in
  "") ;;
  --quick) QUICK=1 ;;
  *)
    echo "usage: $0 [--quick]" >&2
    exit 2
    ;;
esac
JOBS=$(nproc)

# The stages, each begun by stage NAME HEADING; at the end one line says
# that each passed and how long it took, or which one failed.
PASSED=() STAGE="" STAGE_START=0
stage() {
  end_stage
  STAGE=$1 STAGE_START=$SECONDS
  if [[ -n $2 ]]; then echo "== $2"; fi
}
end_stage() {
  if [[ -n $STAGE ]]; then
    PASSED+=("$STAGE $((SECONDS - STAGE_START)) s")
    STAGE=""
  fi
}
summary() {
  local status=$? passed="" p
  ((status != 0)) || end_stage
  for p in "${PASSED[@]}"; do
    passed+="${passed:+, }$p"
  done
  if ((status == 0)); then
    echo "test.sh: every stage passed in $SECONDS s: $passed"
  else
    echo "test.sh: $STAGE failed after $((SECONDS - STAGE_START)) s${passed:+ (passed: $passed)}"
  fi
}
trap summary EXIT

stage packages "packages (scripts/deps.sh --test)"
scripts/deps.sh --test

if ((QUICK)); then
  stage build "build"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DC3_WERROR=ON >/dev/null
  cmake --build build -j"$JOBS"
  stage "unit tests" "unit tests"
  ctest --test-dir build --output-on-failure -j"$JOBS" -LE e2e
  exit 0
fi

stage formatting "formatting (clang-format), layers (#include direction) and names"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
scripts/check_includes.sh
scripts/check_names.py

stage build "build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DC3_WERROR=ON >/dev/null
cmake --build build -j"$JOBS"
stage tests "tests"
ctest --test-dir build --output-on-failure -j"$JOBS" -LE e2e
stage "window tests" "window tests (the real program under Xvfb and under sway)"
ctest --test-dir build --output-on-failure -L e2e
# Each benchmark once, briefly: they are built and run, so they cannot rot;
# docs/speed.md says how to measure with them.
stage benchmarks "benchmarks (the first of each family, once, briefly)"
scripts/bench_once.sh build/bench/c3bench build/bench.log
stage package "Debian package (built, checked, unpacked, installed and removed)"
tests/packaging/package_test.sh build/tools/cubic3d-render
stage browser "browser test (the page in headless Chromium)"
scripts/web.sh
tests/web/browser_test.sh build-web build/tools/cubic3d-render build/tests/c3e2eimg

stage "sanitizer build" "build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DC3_SANITIZE=ON -DC3_BENCH=OFF -DC3_WERROR=ON >/dev/null
cmake --build build-san -j"$JOBS"
# SDL_FRAMEBUFFER_ACCELERATION=0: SDL's software renderer on the offscreen
# driver otherwise loads the system's GL libraries for the window
# framebuffer, and they leak at start-up.
SANITIZERS=(ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 SDL_FRAMEBUFFER_ACCELERATION=0)
stage "sanitizer tests" "tests under AddressSanitizer and UndefinedBehaviorSanitizer"
env "${SANITIZERS[@]}" ctest --test-dir build-san --output-on-failure -j"$JOBS" -LE e2e
stage "sanitizer window tests" "window tests under the sanitizers"
env "${SANITIZERS[@]}" ctest --test-dir build-san --output-on-failure -L e2e

stage fuzz ""  # fuzz.sh says what it runs
scripts/fuzz.sh
