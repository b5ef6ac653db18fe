#!/usr/bin/env bash
# Builds KORAVIN and runs every test. Installs what a fresh Debian machine lacks.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-packages.sh
build=${KORAVIN_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
