#!/usr/bin/env bash
# Installs the Debian packages that are missing, from one of three lists:
#
#   deps.sh          what building and running the program and building its
#                    package need (./run.sh, scripts/package.sh)
#   deps.sh --web    that and Emscripten, for the browser page (scripts/web.sh)
#   deps.sh --test   that, Emscripten and what the tests need (./test.sh and
#                    the tests that start the real program), and the browser
#                    test's npm package
#
# On Debian 12 with only its required and important packages, apt installs
# for the first list 230 packages of 637 MB, for --web 27 more of 1314 MB
# and for --test 652 more of 841 MB (apt-get install --simulate
# --no-install-recommends against such a system's dpkg status, the packages'
# Installed-Size added up), as the README says.
set -euo pipefail

WHAT=${1:-run}
case $WHAT in
  run | --web | --test) ;;
  *)
    echo "usage: $0 [--web | --test]" >&2
    exit 2
    ;;
esac

# Building and running; file for CPack's Debian generator (scripts/package.sh).
PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libasound2-dev libpng-dev libgif-dev libtomlplusplus-dev
  console-setup-linux file
)
# The browser page.
WEB=(emscripten)
# The tests: the test libraries, clang for the fuzzers and the sanitizers,
# the desktops of the window tests (X11 and Wayland), the package checks and
# the browser.
TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev clang-format git
  xvfb xauth xdotool x11-xserver-utils x11-utils imagemagick openbox python3
  sway grim wtype parallel
  lintian desktop-file-utils appstream man-db bsdextrautils
  chromium
)
if [[ $WHAT != run ]]; then
  PACKAGES+=("${WEB[@]}")
fi
if [[ $WHAT == --test ]]; then
  PACKAGES+=("${TEST[@]}")
  # npm for the browser test's driver; a Node.js from elsewhere may bring its own.
  if ! command -v npm >/dev/null; then
    PACKAGES+=(npm)
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# apt_get, which waits for apt's lock and asks sudo where needed.
source "$(dirname "$0")/apt.sh"

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser test's driver, puppeteer-core, from npm at the version in
# tests/web/package-lock.json; it drives the Chromium installed above.
if [[ $WHAT == --test ]]; then
  WEBTEST=$(cd "$(dirname "$0")/../tests/web" && pwd)
  if [[ ! -f $WEBTEST/node_modules/puppeteer-core/package.json ]]; then
    echo "installing puppeteer-core into tests/web/node_modules"
    npm ci --prefix "$WEBTEST" --no-audit --no-fund --loglevel=error
  fi
fi
