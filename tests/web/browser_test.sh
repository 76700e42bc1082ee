#!/usr/bin/env bash
# The browser test: first the orbit kernel's builds in the page's
# WebAssembly against orbit, row by row (c3pagetests.js, which
# scripts/web.sh builds into build-web/cmake, run by node); then the page of
# build-web/ in headless Chromium, served from 127.0.0.1 by a plain server
# (one thread) and by scripts/serve.py, which makes it cross-origin isolated
# (several threads), used the way a person uses it and checked by
# screenshots and downloads against the render tool's pictures; then
# picture 1's drawing times, in the page and by the render tool
# (browser_test.mjs).
#
#   browser_test.sh PAGE-DIR CUBIC3D-RENDER C3E2EIMG
#
# Skipped, with a message, only when Chromium cannot start. The whole test
# has a time limit.
set -euo pipefail

if (($# != 3)); then
    echo "usage: $0 PAGE-DIR CUBIC3D-RENDER C3E2EIMG" >&2
    exit 2
fi
HERE=$(cd "$(dirname "$0")" && pwd)
if [[ ! -f $HERE/node_modules/puppeteer-core/package.json ]]; then
    "$HERE/../../scripts/deps.sh" --test
fi
if [[ ! -f $1/cmake/c3pagetests.js ]]; then
    echo "FAIL: $1/cmake/c3pagetests.js is missing (scripts/web.sh builds it)" >&2
    exit 1
fi
echo "-- the page's orbit kernels against orbit, row by row (c3pagetests.js)"
timeout -k 5 120 node "$1/cmake/c3pagetests.js" --gtest_brief=1
exec timeout -k 5 150 node "$HERE/browser_test.mjs" "$(realpath "$1")" "$(realpath "$2")" \
    "$(realpath "$3")"
