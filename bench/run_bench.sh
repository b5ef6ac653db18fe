#!/usr/bin/env bash
# Speed and memory of koravin-cli runs against the I/O floor of the same file, for every
# file kind, in one table.
#   bench/run_bench.sh [POINTS [STATIONS]]     (defaults 1000000 and 10000)
# Builds Release in build-bench-run (or $KORAVIN_BENCH_BUILD), generates the inputs in a
# scratch folder, then for each row runs io_floor and koravin-cli alternately
# ($KORAVIN_BENCH_RUNS times, default 3; the Bernese rows, which last milliseconds, at least
# 10 times) and keeps the best time of each. Peak memory is the largest of the runs.
# Each run's output is checked: as many lines as the input and no point left outside.
# Exits 1 when a run fails; a missed target is printed, not an error.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORAVIN_BENCH_BUILD:-$here/build-bench-run}"
points="${1:-1000000}"
stations="${2:-10000}"
runs="${KORAVIN_BENCH_RUNS:-3}"
bernese_runs=$((runs > 10 ? runs : 10))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORAVIN_BUILD_DIALOG=OFF -DKORAVIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target koravin-cli generate_input io_floor measure >/dev/null

generate="$build/bench/generate_input"
floor="$build/bench/io_floor"
measure="$build/bench/measure"
cli="$build/cli/koravin-cli"
date_args=(--date 2021-07-01 --time 12:00:00)
small=$((points / 10))

"$generate" xyz "$points" "$work/tocke.xyz"
"$generate" xyz "$small" "$work/male.xyz"
"$generate" csv "$points" "$work/tocke.csv"
"$generate" csv-vel "$points" "$work/hitrosti.csv"
"$generate" txt "$points" "$work/tocke.txt"
"$generate" txt-vel "$points" "$work/hitrosti.txt"
"$generate" crd "$stations" "$work/POSTAJE.CRD"
"$generate" vel "$stations" "$work/POSTAJE.VEL"

# One measured command: "SECONDS KIB" in $work/measured; its standard error goes to
# $work/stderr.
measure_once() {
  if ! "$measure" 1 "$@" >"$work/measured" 2>>"$work/stderr"; then
    echo "run_bench: failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}

smaller() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a<b)}'; }
larger() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a>b)}'; }

# Lines of a file (a last line without LF counts).
lines_of() { awk 'END{print NR}' "$1"; }

# The output of a run must have the input's lines and its report no point outside the
# domain (such a point would be copied, not transformed, and flatter the time).
check_output() {  # INPUT OUTPUT REPORT
  local expected actual
  expected=$(lines_of "$1")
  actual=$(lines_of "$2")
  if [ "$expected" != "$actual" ]; then
    echo "run_bench: $2 has $actual lines, $1 has $expected" >&2
    exit 1
  fi
  if grep -q 'zunaj' "$3"; then
    echo "run_bench: $3 lists points outside the domain" >&2
    exit 1
  fi
}

printf '%-40s %9s %9s %9s %6s %7s %12s %12s\n' \
  "run" "points" "floor [s]" "run [s]" "ratio" "target" "floor [KiB]" "run [KiB]"

# row LABEL POINTS TARGET RUNS -- FLOOR COMMAND... -- RUN COMMAND...
# Floor and run alternate, so a load that comes and goes on the machine meets both.
row() {
  local label=$1 count=$2 target=$3 times=$4
  shift 5
  local floor_cmd=() run_cmd=()
  while [ "$1" != "--" ]; do floor_cmd+=("$1"); shift; done
  shift
  run_cmd=("$@")
  local tf="" mf=0 tr="" mr=0 t m
  : >"$work/stderr"
  for ((i = 0; i < times; i++)); do
    measure_once "${floor_cmd[@]}"
    read -r t m <"$work/measured"
    if [ -z "$tf" ] || smaller "$t" "$tf"; then tf=$t; fi
    if larger "$m" "$mf"; then mf=$m; fi
    measure_once "${run_cmd[@]}"
    read -r t m <"$work/measured"
    if [ -z "$tr" ] || smaller "$t" "$tr"; then tr=$t; fi
    if larger "$m" "$mr"; then mr=$m; fi
  done
  local ratio verdict=""
  ratio=$(awk -v a="$tr" -v b="$tf" 'BEGIN{printf "%.2f", a/b}')
  if [ "$target" != "-" ]; then
    if larger "$ratio" "$target"; then verdict="  MISSED"; else verdict="  met"; fi
    target="<=${target}x"
  fi
  printf '%-40s %9s %9.3f %9.3f %6s %7s %12s %12s%s\n' \
    "$label" "$count" "$tf" "$tr" "$ratio" "$target" "$mf" "$mr" "$verdict"
  if [ -s "$work/stderr" ]; then
    sed 's/^/    stderr: /' "$work/stderr" | sort -u | head -5
  fi
}

forward=(--from D96-17 --to ITRF2014 "${date_args[@]}")
backward=(--from ITRF2014 --to D96-17 "${date_args[@]}")
with_file=(--velocities file)

row "XYZ direction 1" "$points" 2 "$runs" -- \
  "$floor" xyz "$work/tocke.xyz" "$work/floor.xyz" -- "$cli" "${forward[@]}" "$work/tocke.xyz"
check_output "$work/tocke.xyz" "$work/tocke_ITRF2014.xyz" "$work/tocke_ITRF2014.rep"
rm -f "$work"/tocke_ITRF2014.*

row "XYZ direction 2, zero velocities" "$points" 4 "$runs" -- \
  "$floor" xyz "$work/tocke.xyz" "$work/floor.xyz" -- "$cli" "${backward[@]}" "$work/tocke.xyz"
check_output "$work/tocke.xyz" "$work/tocke_D96-17.xyz" "$work/tocke_D96-17.rep"
rm -f "$work"/tocke_D96-17.* "$work/floor.xyz" "$work/tocke.xyz"

row "XYZ direction 1, a tenth (memory)" "$small" - "$runs" -- \
  "$floor" xyz "$work/male.xyz" "$work/floor.xyz" -- "$cli" "${forward[@]}" "$work/male.xyz"
check_output "$work/male.xyz" "$work/male_ITRF2014.xyz" "$work/male_ITRF2014.rep"
rm -f "$work"/male* "$work/floor.xyz"

row "CSV direction 1" "$points" 2.5 "$runs" -- \
  "$floor" csv "$work/tocke.csv" "$work/floor.csv" -- "$cli" "${forward[@]}" "$work/tocke.csv"
check_output "$work/tocke.csv" "$work/tocke_ITRF2014.csv" "$work/tocke_ITRF2014.rep"
rm -f "$work"/tocke_ITRF2014.* "$work/tocke.csv" "$work/floor.csv"

row "CSV direction 1, velocities from file" "$points" 2.5 "$runs" -- \
  "$floor" csv-vel "$work/hitrosti.csv" "$work/floor.csv" -- \
  "$cli" "${forward[@]}" "${with_file[@]}" "$work/hitrosti.csv"
check_output "$work/hitrosti.csv" "$work/hitrosti_ITRF2014.csv" "$work/hitrosti_ITRF2014.rep"
rm -f "$work"/hitrosti_ITRF2014.* "$work/hitrosti.csv" "$work/floor.csv"

row "TXT direction 1" "$points" 2.5 "$runs" -- \
  "$floor" txt "$work/tocke.txt" "$work/floor.txt" -- "$cli" "${forward[@]}" "$work/tocke.txt"
check_output "$work/tocke.txt" "$work/tocke_ITRF2014.txt" "$work/tocke_ITRF2014.rep"
rm -f "$work"/tocke_ITRF2014.* "$work/tocke.txt" "$work/floor.txt"

row "TXT direction 1, velocities from file" "$points" 2.5 "$runs" -- \
  "$floor" txt-vel "$work/hitrosti.txt" "$work/floor.txt" -- \
  "$cli" "${forward[@]}" "${with_file[@]}" "$work/hitrosti.txt"
check_output "$work/hitrosti.txt" "$work/hitrosti_ITRF2014.txt" "$work/hitrosti_ITRF2014.rep"
rm -f "$work"/hitrosti_ITRF2014.* "$work/hitrosti.txt" "$work/floor.txt"

row "CRD+VEL direction 1, zero velocities" "$stations" 3 "$bernese_runs" -- \
  "$floor" crd "$work/POSTAJE.CRD" "$work/FLOOR.CRD" "$work/FLOOR.VEL" -- \
  "$cli" "${forward[@]}" "$work/POSTAJE.CRD"
check_output "$work/POSTAJE.CRD" "$work/POSTAJE_ITRF2014.CRD" "$work/POSTAJE_ITRF2014.rep"
check_output "$work/POSTAJE.CRD" "$work/POSTAJE_ITRF2014.VEL" "$work/POSTAJE_ITRF2014.rep"

row "CRD+VEL direction 1, velocities from VEL" "$stations" 3 "$bernese_runs" -- \
  "$floor" crd-vel "$work/POSTAJE.CRD" "$work/POSTAJE.VEL" "$work/FLOOR.CRD" "$work/FLOOR.VEL" -- \
  "$cli" "${forward[@]}" "${with_file[@]}" "$work/POSTAJE.CRD"
check_output "$work/POSTAJE.CRD" "$work/POSTAJE_ITRF2014.CRD" "$work/POSTAJE_ITRF2014.rep"
check_output "$work/POSTAJE.VEL" "$work/POSTAJE_ITRF2014.VEL" "$work/POSTAJE_ITRF2014.rep"

echo "best of $runs (Bernese rows: of $bernese_runs); floor and run alternate; memory is peak RSS"
