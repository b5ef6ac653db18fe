#!/usr/bin/env bash
# Cross-builds KORAVIN for 64-bit Windows with MinGW-w64 into build-windows/: the dialog
# koravin.exe (the Win32 view) and the command line koravin-cli.exe. Runs every test under
# wine on a virtual display (Xvfb), then leaves dist/koravin-<version>-win64.zip (both
# programs, the library koravin.dll with its C header, the README and the licence) and the
# setup program dist/koravin-<version>-setup.exe (NSIS), whose silent install, use and
# uninstall are tested under wine too.
# Installs what a fresh Debian machine lacks. KORAVIN_WINDOWS_BUILD_DIR sets the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-packages.sh g++-mingw-w64-x86-64-posix wine wine64 googletest zip xvfb xauth nsis

build=${KORAVIN_WINDOWS_BUILD_DIR:-build-windows}
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKORAVIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

# The tests' wine prefix (the one the toolchain file gives the emulator), made once per build
# folder. Its windows live on a desktop of wine's own, which draws their frames and needs no
# window manager on the virtual display.
export WINEPREFIX
WINEPREFIX=$(sed -n 's/^KORAVIN_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
# No .NET or HTML engine to install, and no menu entries or icons written into the user's
# home (winemenubuilder): the prefix is for tests only.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" LC_ALL=C.UTF-8
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the wine prefix $WINEPREFIX" >&2
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
  wineserver -w
fi
# A test that fails is run once more: under wine on a busy machine a run of koravin-cli now
# and then fails that passes otherwise; a real fault fails both times. The dialog's tests
# need a display: a virtual one on a free number, gone with the wine server when they end.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c \
  'status=0; ctest --test-dir "$1" --output-on-failure -j"$2" --repeat until-pass:2 || status=$?
   wineserver -k || true; exit $status' ctest "$build" "$jobs"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="koravin-$version-win64"
stage="$build/dist/$name"
rm -rf "$stage"
mkdir -p "$stage" dist
x86_64-w64-mingw32-strip -o "$stage/koravin.exe" "$build/win/koravin.exe"
x86_64-w64-mingw32-strip -o "$stage/koravin-cli.exe" "$build/cli/koravin-cli.exe"
# The C ABI for other programs: koravin.dll (C and C++ runtimes linked in), its header.
x86_64-w64-mingw32-strip -o "$stage/koravin.dll" "$build/lib/koravin.dll"
cp include/koravin/koravin_c.h "$stage/"
cp README.md LICENSE "$stage/"
# The QGIS plugin with koravin.dll (and the Linux library where this machine built it).
linux_library=${KORAVIN_BUILD_DIR:-build}/lib/libkoravin.so.1
plugin_libraries=("$stage/koravin.dll")
[ -f "$linux_library" ] && plugin_libraries+=("$linux_library")
./scripts/plugin-zip.sh "$stage/koravin_processing.zip" "${plugin_libraries[@]}" >/dev/null
cp "$stage/koravin_processing.zip" "dist/koravin_processing-$version.zip"
rm -f "dist/$name.zip"
(cd "$build/dist" && zip -q -r -X "$OLDPWD/dist/$name.zip" "$name")
echo "dist/$name.zip"

setup="dist/koravin-$version-setup.exe"
makensis -V1 -DVERSION="$version" -DSTAGE="$(cd "$stage" && pwd)" -DOUTFILE="$PWD/$setup" \
  packaging/windows/koravin.nsi
./scripts/test-windows-setup.sh "$setup" "$version"
wineserver -k || true
echo "$setup"
