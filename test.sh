#!/usr/bin/env bash
# Builds KORAVIN and runs every test. Installs what a fresh Debian machine lacks.
# Shows the build's progress briefly, then the tests: on a terminal one line that moves on,
# elsewhere only what failed (with its output) and ctest's summary, each line as it comes.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-packages.sh
build=${KORAVIN_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
./scripts/build.sh "$build" "Building KORAVIN and its tests in $build/ (the first build takes a few minutes)"
export QT_QPA_PLATFORM=offscreen
# QGIS (about 950 MB with its dependencies) is not installed here: .ci/run installs it.
if ! command -v qgis_process.bin >/dev/null 2>&1; then
  echo "QGIS is not installed (qgis, python3-qgis): the QGIS plugin's headless test is skipped." >&2
fi
cd "$build"
tests=(ctest --output-on-failure -j"$(nproc)")
if [ -t 1 ]; then
  "${tests[@]}" --progress
else
  # The start and the pass of every test are left out.
  "${tests[@]}" | grep --line-buffered -Ev \
    '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$'
fi
