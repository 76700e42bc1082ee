#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite
# in a normal build with the real-window test, the browser page in headless
# Chromium, then the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a bounded run of the fuzz targets. The
# Debian package is built and tried on the way.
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
scripts/deps.sh --test
JOBS=$(nproc)

if ((QUICK)); then
  echo "== build"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DC3_WERROR=ON >/dev/null
  cmake --build build -j"$JOBS"
  echo "== unit tests"
  ctest --test-dir build --output-on-failure -j"$JOBS" -LE e2e
  exit 0
fi

echo "== formatting (clang-format), layers (#include direction) and names"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
scripts/check_includes.sh
scripts/check_names.py

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DC3_WERROR=ON >/dev/null
cmake --build build -j"$JOBS"
echo "== tests"
ctest --test-dir build --output-on-failure -j"$JOBS" -LE e2e
echo "== window tests (the real program under Xvfb and under sway)"
ctest --test-dir build --output-on-failure -L e2e
echo "== Debian package (built, checked, unpacked, installed and removed)"
tests/packaging/package_test.sh build/tools/cubic3d-render
echo "== browser test (the page in headless Chromium)"
scripts/web.sh
tests/web/browser_test.sh build-web build/tools/cubic3d-render build/tests/c3e2eimg

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DC3_SANITIZE=ON -DC3_BENCH=OFF -DC3_WERROR=ON >/dev/null
cmake --build build-san -j"$JOBS"
# SDL_FRAMEBUFFER_ACCELERATION=0: SDL's software renderer on the offscreen
# driver otherwise loads the system's GL libraries for the window
# framebuffer, and they leak at start-up.
SANITIZERS=(ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 SDL_FRAMEBUFFER_ACCELERATION=0)
env "${SANITIZERS[@]}" ctest --test-dir build-san --output-on-failure -j"$JOBS" -LE e2e
echo "== window tests under the sanitizers"
env "${SANITIZERS[@]}" ctest --test-dir build-san --output-on-failure -L e2e

scripts/fuzz.sh
