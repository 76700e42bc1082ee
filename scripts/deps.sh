#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing,
# and the browser test's npm package.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libasound2-dev libpng-dev libgif-dev libtomlplusplus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-setup-linux
  clang libclang-rt-dev clang-format git
  xvfb xauth xdotool x11-xserver-utils x11-utils imagemagick openbox
  dpkg-dev file lintian desktop-file-utils appstream man-db bsdextrautils parallel
  emscripten chromium
)
# npm for the browser test's driver; a Node.js from elsewhere may bring its own.
if ! command -v npm >/dev/null; then
  PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser test's driver, puppeteer-core, from npm at the version in
# tests/web/package-lock.json; it drives the Chromium installed above.
WEBTEST=$(cd "$(dirname "$0")/../tests/web" && pwd)
if [[ ! -f $WEBTEST/node_modules/puppeteer-core/package.json ]]; then
  echo "installing puppeteer-core into tests/web/node_modules"
  npm ci --prefix "$WEBTEST" --no-audit --no-fund --loglevel=error
fi
