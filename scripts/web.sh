#!/usr/bin/env bash
# Builds the browser page into build-web/: index.html, cubic3d.js and
# cubic3d.wasm, with Debian's Emscripten (scripts/deps.sh installs it). The
# CMake build tree is build-web/cmake; the page needs only those three files
# and any static file server.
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

# emcmake says on stderr how it calls cmake; only cmake's own words are kept.
emcmake cmake -S . -B "$OUT/cmake" -DCMAKE_BUILD_TYPE=Release -DC3_WERROR=ON \
  -DC3_PSF2H="$OUT/host/c3psf2h" -DC3_PAGE_DIR="$OUT" 2> >(grep -v '^configure: ' >&2) >/dev/null
cmake --build "$OUT/cmake" -j"$JOBS"
echo "page: $OUT/index.html ($(cat "$OUT/index.html" "$OUT/cubic3d.js" "$OUT/cubic3d.wasm" | wc -c) bytes with cubic3d.js and cubic3d.wasm)"
