#!/usr/bin/env bash
# Installs what building and running need when it is missing, builds cubic3d
# in the repository's build-run/ and starts it in the directory you are in,
# with your arguments as given: a driver directory and the files that Print
# Screen saves are where you stand. build-run/ is this script's own, so that
# ./test.sh (which builds in build/ with warnings as errors and the tests)
# and it never change each other's settings.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
"$HERE/scripts/deps.sh"
cmake -S "$HERE" -B "$HERE/build-run" -DCMAKE_BUILD_TYPE=Release \
    -DC3_TESTS=OFF -DC3_BENCH=OFF -DC3_FUZZ=OFF -DC3_SANITIZE=OFF >/dev/null
# The render tool too, for the README's examples (build-run/tools/cubic3d-render).
cmake --build "$HERE/build-run" -j"$(nproc)" --target cubic3d cubic3d-render
exec "$HERE/build-run/src/platform/sdl/cubic3d" "$@"
