#!/usr/bin/env bash
# Builds the Debian package dist/koravin_<version>_<arch>.deb: a Release build in build-package
# (KORAVIN_PACKAGE_BUILD_DIR), CPack's DEB generator, then lintian on the result.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-packages.sh dpkg-dev file lintian

build=${KORAVIN_PACKAGE_BUILD_DIR:-build-package}
# Debian's hardening flags (fortified functions, stack protector, full RELRO with BIND_NOW, PIE).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# The changelog's date and the files' times come from the last commit, so that the same
# commit gives the same package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DKORAVIN_BUILD_TESTS=OFF -DKORAVIN_BUILD_BENCH=OFF -DKORAVIN_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -f "$build"/koravin_*.deb
(cd "$build" && cpack -G DEB)
mkdir -p dist
rm -f dist/koravin_*.deb
mv "$build"/koravin_*.deb dist/
deb=$(ls dist/koravin_*.deb)
echo "Package: $deb"

# Errors fail the script; warnings are shown.
lintian --fail-on error "$deb"
