#!/usr/bin/env bash
# Runs KORAVIN: with no arguments the dialog, with arguments the command line.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/build"
targets=(koravin-cli)
[ $# -eq 0 ] && [ -f "$here/app/CMakeLists.txt" ] && targets+=(koravin)
if [ ! -f "$build/CMakeCache.txt" ]; then
  "$here/scripts/ensure-packages.sh"
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
if [ $# -gt 0 ]; then
  exec "$build/cli/koravin-cli" "$@"
fi
if [ -x "$build/app/koravin" ]; then
  exec "$build/app/koravin"
fi
exec "$build/cli/koravin-cli" --help
