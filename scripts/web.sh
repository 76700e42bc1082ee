#!/usr/bin/env bash
# Builds the browser page into build-web/: index.html, cubic3d.js and
# cubic3d.wasm, and the build with threads cubic3d-mt.js, cubic3d-mt.wasm
# and cubic3d-mt.worker.js, with Debian's Emscripten (scripts/deps.sh
# installs it). The CMake build trees are build-web/cmake and
# build-web/cmake-mt; the page needs only those six files and any static
# file server (the first three alone on one thread).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v emcmake >/dev/null; then
  scripts/deps.sh --web
fi
# Debian's Emscripten finds its JavaScript modules (acorn, ...) there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
OUT=$PWD/build-web
JOBS=$(nproc)

# The font converter runs during the build, so it is built for this machine.
mkdir -p "$OUT/host"
if [[ ! -x $OUT/host/c3psf2h || src/platform/font/psf2h.cpp -nt $OUT/host/c3psf2h ]]; then
  c++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$OUT/host/c3psf2h" src/platform/font/psf2h.cpp
fi

# Two builds of the program: cubic3d.js on one thread, for any server, and
# cubic3d-mt.js with threads, which index.html loads where the page is
# cross-origin isolated. emcmake says on stderr how it calls cmake; only
# cmake's own words are kept.
for threads in OFF ON; do
  tree=$OUT/cmake
  [[ $threads == ON ]] && tree=$OUT/cmake-mt
  emcmake cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=Release -DC3_WERROR=ON \
    -DC3_PSF2H="$OUT/host/c3psf2h" -DC3_PAGE_DIR="$OUT" -DC3_PAGE_THREADS=$threads \
    2> >(grep -v '^configure: ' >&2) >/dev/null
  cmake --build "$tree" -j"$JOBS"
done
size() { cat "$@" | wc -c; }
cd "$OUT"
echo "page: $OUT/index.html ($(size index.html cubic3d.js cubic3d.wasm) bytes with cubic3d.js and" \
  "cubic3d.wasm; $(size cubic3d-mt.js cubic3d-mt.wasm cubic3d-mt.worker.js) more for the build" \
  "with threads)"
