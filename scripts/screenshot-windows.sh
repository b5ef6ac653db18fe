#!/usr/bin/env bash
# Makes docs/dialog-windows.png: koravin.exe's dialog (the Win32 view, with a fixed date)
# under wine on a virtual display, taken with imagemagick's import.
# Usage: scripts/screenshot-windows.sh [BUILD_DIR]   (default: build-windows, as made by
# scripts/build-windows.sh, whose wine prefix it uses)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-windows}"
"$here/scripts/ensure-packages.sh" imagemagick xvfb xauth wine wine64 fonts-wine >/dev/null
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "no Windows build in $build: run scripts/build-windows.sh first" >&2
  exit 1
fi
cmake --build "$build" -j2 --target koravin-screenshot >/dev/null
export WINEPREFIX
WINEPREFIX=$(sed -n 's/^KORAVIN_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
# No .NET or HTML engine to install, and no menu entries or icons written into the user's
# home (winemenubuilder): the prefix is for tests only.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" LC_ALL=C.UTF-8
# The symbols of the caption's buttons come from the Marlett font (else a plain "r" stands
# for the close button); the prefix has no fonts of its own.
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# On a desktop of wine's own, which draws the window's frame and caption.
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  wine explorer /desktop=shot,800x600 "$1/win/koravin-screenshot.exe" "$2/geometry" &
  for _ in $(seq 120); do [ -s "$2/geometry" ] && break; sleep 0.5; done
  sleep 2  # painted
  import -window root "$2/screen.png"
  wineserver -k || true
' shot "$build" "$work"
[ -s "$work/geometry" ] || { echo "the dialog did not show" >&2; exit 1; }
mkdir -p "$here/docs"
convert "$work/screen.png" -crop "$(cat "$work/geometry")" +repage "$here/docs/dialog-windows.png"
echo "wrote $here/docs/dialog-windows.png"
