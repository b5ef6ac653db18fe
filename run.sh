#!/usr/bin/env bash
# Runs KORAVIN: with no arguments the dialog, with arguments the command line. Builds what
# is missing first, with its progress on standard error (the command line's standard output
# stays its own: scripts read it).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build"
display=1
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] && display=0
targets=(koravin-cli)
[ $# -eq 0 ] && [ $display -eq 1 ] && [ -f "$here/app/CMakeLists.txt" ] && targets+=(koravin)
header="Building KORAVIN (a first build takes a few minutes) ..."
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "$header" >&2
  header=""
  "$here/scripts/ensure-packages.sh" >&2
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
"$here/scripts/build.sh" "$build" "$header" "${targets[@]}" >&2
if [ $# -gt 0 ]; then
  exec "$build/cli/koravin-cli" "$@"
fi
if [ $display -eq 0 ]; then
  {
    echo "The dialog needs a display (DISPLAY or WAYLAND_DISPLAY is not set)."
    echo "Without one, use the command line: ./run.sh [OPTIONS] FILE"
    echo
    "$build/cli/koravin-cli" --help
  } >&2
  exit 1
fi
if [ -x "$build/app/koravin" ]; then
  exec "$build/app/koravin"
fi
exec "$build/cli/koravin-cli" --help
