#!/usr/bin/env bash
# Speed and memory of a run against the I/O floor, on 1,000,000 XYZ points.
#   bench/run_bench.sh [POINTS]
# Builds Release in build-bench-run, generates the input, runs io_floor and koravin-cli
# (direction 1, and direction 2 with zero velocities), prints times, ratios and peak memory.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORAVIN_BENCH_BUILD:-$here/build-bench-run}"
points="${1:-1000000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORAVIN_BUILD_DIALOG=OFF -DKORAVIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target koravin-cli generate_input io_floor >/dev/null

"$build/bench/generate_input" xyz "$points" "$work/tocke.xyz"
"$build/bench/generate_input" xyz $((points / 10)) "$work/male.xyz"

# Wall time in seconds and peak resident memory in KiB of one command.
measure() {
  local out="$work/measure"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$out" "$@" >/dev/null 2>&1
    cat "$out"
  else
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN{print b-a, "?"}'
  fi
}

best() {  # the best of three runs: time and the memory of that run
  local best_line="" line
  for _ in 1 2 3; do
    line=$(measure "$@")
    if [ -z "$best_line" ] || awk -v a="${line%% *}" -v b="${best_line%% *}" 'BEGIN{exit !(a<b)}'; then
      best_line=$line
    fi
  done
  echo "$best_line"
}

floor=$(best "$build/bench/io_floor" "$work/tocke.xyz" "$work/floor.xyz")
dir1=$(best "$build/cli/koravin-cli" --from D96-17 --to ITRF2014 --date 2021-07-01 "$work/tocke.xyz")
dir2=$(best "$build/cli/koravin-cli" --from ITRF2014 --to D96-17 --date 2021-07-01 "$work/tocke.xyz")
small=$(best "$build/cli/koravin-cli" --from D96-17 --to ITRF2014 --date 2021-07-01 "$work/male.xyz")

read -r tf mf <<<"$floor"
read -r t1 m1 <<<"$dir1"
read -r t2 m2 <<<"$dir2"
read -r ts ms <<<"$small"
printf '%-34s %10s %8s %14s\n' "run ($points points)" "time [s]" "ratio" "peak RSS [KiB]"
printf '%-34s %10s %8s %14s\n' "io_floor" "$tf" "1.00" "$mf"
printf '%-34s %10s %8.2f %14s   (target <= 2x)\n' "koravin-cli direction 1" "$t1" "$(awk -v a="$t1" -v b="$tf" 'BEGIN{print a/b}')" "$m1"
printf '%-34s %10s %8.2f %14s   (target <= 4x)\n' "koravin-cli direction 2, zero vel." "$t2" "$(awk -v a="$t2" -v b="$tf" 'BEGIN{print a/b}')" "$m2"
printf '%-34s %10s %8s %14s   (memory must not grow)\n' "koravin-cli direction 1, $((points / 10)) pts" "$ts" "" "$ms"
