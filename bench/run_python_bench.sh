#!/usr/bin/env bash
# The Python module against pyproj on 1,000,000 points (bench/python_bench.py): builds the
# module Release in build-bench-run (or $KORAVIN_BENCH_BUILD) and prints the README's rows.
#   bench/run_python_bench.sh [POINTS]
# Needs python3-pyproj, installed here with apt-get when missing (the benchmark only).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORAVIN_BENCH_BUILD:-$here/build-bench-run}"
"$here/scripts/ensure-packages.sh" python3-pyproj
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORAVIN_BUILD_DIALOG=OFF -DKORAVIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target _koravin >/dev/null
PYTHONPATH="$build/python" /usr/bin/python3 "$here/bench/python_bench.py" "$@"
