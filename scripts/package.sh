#!/usr/bin/env bash
# Builds the Debian package build-package/cubic3d_VERSION_ARCH.deb: a
# release build with Debian's build flags (hardening included), packed by
# CPack, its dependencies on the runtime libraries found by dpkg-shlibdeps.
# Prints the package's path.
#
#   package.sh             builds the package
#   package.sh --install   builds it and installs it with apt (through sudo
#                          where not run as root)
set -euo pipefail
cd "$(dirname "$0")/.."
INSTALL=0
case ${1:-} in
  "") ;;
  --install) INSTALL=1 ;;
  *)
    echo "usage: $0 [--install]" >&2
    exit 2
    ;;
esac
scripts/deps.sh
OUT=build-package

# hardening=+all: also bindnow, so that the whole GOT is read-only.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
# Warnings do not stop a package build; ./test.sh's builds stop on them.
cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DC3_WERROR=OFF \
    -DC3_TESTS=OFF -DC3_BENCH=OFF -DC3_FUZZ=OFF -DC3_SANITIZE=OFF -DC3_SDL=ON \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$OUT" -j"$(nproc)" >&2
rm -f "$OUT"/cubic3d_*.deb
(cd "$OUT" && cpack -G DEB >/dev/null)
debs=("$OUT"/cubic3d_*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "package.sh: CPack made no single package in $OUT" >&2
    exit 1
fi
echo "${debs[0]}"
if ((INSTALL)); then
  source scripts/apt.sh
  apt_get install -y --no-install-recommends "./${debs[0]}" >&2
fi
