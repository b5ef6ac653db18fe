#!/usr/bin/env bash
# Makes docs/dialog.png and docs/about.png (the dialogs on Qt's offscreen platform)
# and, with --icon, paints app/icons/koravin-128.png, koravin-256.png and koravin.ico (the
# Windows program's icon, 16 to 256 pixels) anew.
# Usage: scripts/screenshot.sh [--icon] [BUILD_DIR]   (default build folder: build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
icon=no
if [ "${1:-}" = "--icon" ]; then icon=yes; shift; fi
build="${1:-$here/build}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target koravin-screenshot koravin-paint-icon >/dev/null
export QT_QPA_PLATFORM=offscreen
mkdir -p "$here/docs"
"$build/app/koravin-screenshot" "$here/docs/dialog.png" "$here/docs/about.png"
echo "wrote $here/docs/dialog.png and $here/docs/about.png"
if [ "$icon" = yes ]; then
  "$build/app/koravin-paint-icon" "$here/app/icons"
  echo "wrote $here/app/icons/koravin-128.png, koravin-256.png and koravin.ico"
fi
