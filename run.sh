#!/usr/bin/env bash
# Installs what is missing, builds and starts cubic3d. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target cubic3d
exec build/src/platform/sdl/cubic3d "$@"
