#!/usr/bin/env bash
# Installs what is missing, builds cubic3d in the repository and starts it in
# the directory you are in, with your arguments as given: a driver directory
# and the files that Print Screen saves are where you stand.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
"$HERE/scripts/deps.sh"
cmake -S "$HERE" -B "$HERE/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$HERE/build" -j"$(nproc)" --target cubic3d
exec "$HERE/build/src/platform/sdl/cubic3d" "$@"
