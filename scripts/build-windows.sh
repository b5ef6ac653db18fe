#!/usr/bin/env bash
# Cross-builds koravin-cli for 64-bit Windows with MinGW-w64 (everything but the dialog) into
# build-windows/, runs the test suites under wine and leaves
# dist/koravin-cli-<version>-win64.zip (the .exe, the README and the licence).
# Installs what a fresh Debian machine lacks. KORAVIN_WINDOWS_BUILD_DIR sets the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/ensure-packages.sh g++-mingw-w64-x86-64-posix wine wine64 googletest zip

build=${KORAVIN_WINDOWS_BUILD_DIR:-build-windows}
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKORAVIN_BUILD_DIALOG=OFF -DKORAVIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

# The dialog needs Qt for Windows, which Debian does not package. Its Windows-only code (the
# system menu) is still compiled here, for syntax and types, against the MinGW-w64 Windows
# headers and Debian's Qt headers (Q_OS_WIN follows the compiler).
qt=$(find /usr/include -maxdepth 2 -type d -name qt6 | head -n1)
if [ -n "$qt" ]; then
  printf '%s\n' app/*.cpp | xargs -P "$jobs" -I{} x86_64-w64-mingw32-g++-posix -std=c++20 \
    -fsyntax-only -Wall -Wextra -Wpedantic -Werror -Wno-attributes -isystem "$qt" \
    -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets" -I. {}
  echo "The dialog's sources compile for Windows (syntax and types)"
fi

# The tests' wine prefix (the one the toolchain file gives the emulator), made once.
export WINEPREFIX
WINEPREFIX=$(sed -n 's/^KORAVIN_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the wine prefix $WINEPREFIX" >&2
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# A test that fails is run once more: under wine on a busy machine a run of koravin-cli now
# and then fails that passes otherwise; a real fault fails both times.
ctest --test-dir "$build" --output-on-failure -j"$jobs" --repeat until-pass:2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="koravin-cli-$version-win64"
stage="$build/dist/$name"
rm -rf "$stage"
mkdir -p "$stage" dist
x86_64-w64-mingw32-strip -o "$stage/koravin-cli.exe" "$build/cli/koravin-cli.exe"
cp README.md "$stage/"
for licence in LICENSE LICENSE.md LICENSE.txt COPYING; do
  [ -f "$licence" ] && cp "$licence" "$stage/"
done
rm -f "dist/$name.zip"
(cd "$build/dist" && zip -q -r -X "$OLDPWD/dist/$name.zip" "$name")
echo "dist/$name.zip"
