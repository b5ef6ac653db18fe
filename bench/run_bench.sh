#!/usr/bin/env bash
# Speed and memory of koravin-cli runs against the I/O floor of the same file, for every
# file kind in both directions, in one table; then the peak memory of a run over a file
# ten times as large.
#   bench/run_bench.sh [POINTS [STATIONS]]     (defaults 1000000 and 200000)
# Builds Release in build-bench-run (or $KORAVIN_BENCH_BUILD), generates the inputs in a
# scratch folder under $TMPDIR (default /tmp), then for each row runs io_floor and
# koravin-cli alternately, $KORAVIN_BENCH_RUNS times each (default 5), and reports the
# median time of each. Peak memory is the largest of the runs. Each run's output is
# checked: as many lines as the input and no point left outside the domain.
# KORAVIN_BENCH_LARGE=0 leaves out the large file (10 x POINTS XYZ points, about 500 MB
# for the default, made and deleted in the scratch folder when the disk has room).
# Then the geographic and D96/TM forms of the ETRS89 side against the geocentric run of the
# same points (target 1.5x); KORAVIN_BENCH_ROWS=forms runs only these rows.
# KORAVIN_BENCH_ROWS=sinex runs only the SINEX rows (KORAVIN_BENCH_SINEX station solutions,
# default 1000) and the SINEX matrices' rows; KORAVIN_BENCH_ROWS=matrices only the latter.
# Exits 1 when a run fails; a missed target is printed, not an error.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORAVIN_BENCH_BUILD:-$here/build-bench-run}"
points="${1:-1000000}"
stations="${2:-200000}"
runs="${KORAVIN_BENCH_RUNS:-5}"
large="${KORAVIN_BENCH_LARGE:-1}"
rows="${KORAVIN_BENCH_ROWS:-all}"
work="$(mktemp -d "${TMPDIR:-/tmp}/koravin-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORAVIN_BUILD_DIALOG=OFF -DKORAVIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target koravin-cli generate_input io_floor measure >/dev/null

generate="$build/bench/generate_input"
floor="$build/bench/io_floor"
measure="$build/bench/measure"
cli="$build/cli/koravin-cli"
date_args=(--date 2021-07-01 --time 12:00:00)

if [ "$rows" = all ]; then
  "$generate" xyz "$points" "$work/tocke.xyz"
  "$generate" csv "$points" "$work/tocke.csv"
  "$generate" csv-vel "$points" "$work/hitrosti.csv"
  "$generate" txt "$points" "$work/tocke.txt"
  "$generate" txt-vel "$points" "$work/hitrosti.txt"
  "$generate" crd "$stations" "$work/POSTAJE.CRD"
  "$generate" vel "$stations" "$work/POSTAJE.VEL"
  # The same stations given in ITRF2014 at the date of determination, the source of the
  # other direction (so that its header check has nothing to point out).
  to_itrs_header='3s/ETRF2000          EPOCH: 1995-07-22  8:00:30/ITRF2014          EPOCH: 2021-07-01 12:00:00/'
  sed "$to_itrs_header" "$work/POSTAJE.CRD" >"$work/ITRS.CRD"
  sed '3s/ETRF2000/ITRF2014/' "$work/POSTAJE.VEL" >"$work/ITRS.VEL"
fi

# One measured command: "SECONDS KIB CPU_SECONDS" in $work/measured; its standard error goes to
# $work/stderr.
measure_once() {
  if ! "$measure" 1 "$@" >"$work/measured" 2>>"$work/stderr"; then
    echo "run_bench: failed: $*" >&2
    cat "$work/stderr" >&2
    exit 1
  fi
}

larger() { awk -v a="$1" -v b="$2" 'BEGIN{exit !(a>b)}'; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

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


# row LABEL POINTS TARGET -- FLOOR COMMAND... -- RUN COMMAND...
# Floor and run alternate, so a load that comes and goes on the machine meets both.
# Sets run_peak to the run's peak memory.
row() {
  local label=$1 count=$2 target=$3
  shift 4
  local floor_cmd=() run_cmd=()
  while [ "$1" != "--" ]; do floor_cmd+=("$1"); shift; done
  shift
  run_cmd=("$@")
  local floor_times=() run_times=() mf=0 mr=0 t m
  : >"$work/stderr"
  for ((i = 0; i < runs; i++)); do
    measure_once "${floor_cmd[@]}"
    read -r t m _ <"$work/measured"
    floor_times+=("$t")
    if larger "$m" "$mf"; then mf=$m; fi
    measure_once "${run_cmd[@]}"
    read -r t m _ <"$work/measured"
    run_times+=("$t")
    if larger "$m" "$mr"; then mr=$m; fi
  done
  local tf tr ratio verdict=""
  tf=$(median "${floor_times[@]}")
  tr=$(median "${run_times[@]}")
  ratio=$(awk -v a="$tr" -v b="$tf" 'BEGIN{printf "%.2f", a/b}')
  if larger "$ratio" "$target"; then verdict="  MISSED"; else verdict="  met"; fi
  printf '%-44s %9s %9.3f %9.3f %6s %7s %11s %11s%s\n' \
    "$label" "$count" "$tf" "$tr" "$ratio" "<=${target}x" "$mf" "$mr" "$verdict"
  if [ -s "$work/stderr" ]; then
    sed 's/^/    stderr: /' "$work/stderr" | sort -u | head -5
  fi
  run_peak=$mr
}

to_itrs=(--from D96-17 --to ITRF2014 "${date_args[@]}")
to_etrs=(--from ITRF2014 --to D96-17 "${date_args[@]}")
with_file=(--velocities file)

# The forms of the ETRS89 side: each run against the geocentric run of the same points
# (from ETRS89 the same points given in the form, to ETRS89 the same input file).
forms() {
  local geo=(--etrs-coordinates geographic)
  local tm=(--etrs-coordinates tm --etrs-height svs2010)
  "$generate" xyz "$points" "$work/tocke.xyz"
  "$generate" xyz-geo "$points" "$work/geo.xyz"
  "$generate" xyz-tm-svs2010 "$points" "$work/tm.xyz"
  "$generate" txt "$points" "$work/tocke.txt"
  "$generate" txt-tm-svs2010 "$points" "$work/tm.txt"
  printf '%-44s %9s %9s %9s %6s %7s %11s %11s\n' \
    "form (against the geocentric run)" "points" "xyz [s]" "form [s]" "ratio" "target" \
    "xyz [KiB]" "form [KiB]"
  row "XYZ, geographic -> ITRS" "$points" 1.5 -- \
    "$cli" "${to_itrs[@]}" "$work/tocke.xyz" -- "$cli" "${to_itrs[@]}" "${geo[@]}" "$work/geo.xyz"
  check_output "$work/geo.xyz" "$work/geo_ITRF2014.xyz" "$work/geo_ITRF2014.rep"
  row "XYZ, D96/TM + SVS2010 -> ITRS" "$points" 1.5 -- \
    "$cli" "${to_itrs[@]}" "$work/tocke.xyz" -- "$cli" "${to_itrs[@]}" "${tm[@]}" "$work/tm.xyz"
  check_output "$work/tm.xyz" "$work/tm_ITRF2014.xyz" "$work/tm_ITRF2014.rep"
  row "XYZ, ITRS -> geographic, zero velocities" "$points" 1.5 -- \
    "$cli" "${to_etrs[@]}" "$work/tocke.xyz" -- "$cli" "${to_etrs[@]}" "${geo[@]}" "$work/tocke.xyz"
  check_output "$work/tocke.xyz" "$work/tocke_D96-17_GEO.xyz" "$work/tocke_D96-17_GEO.rep"
  row "XYZ, ITRS -> D96/TM + SVS2010, zero velocities" "$points" 1.5 -- \
    "$cli" "${to_etrs[@]}" "$work/tocke.xyz" -- "$cli" "${to_etrs[@]}" "${tm[@]}" "$work/tocke.xyz"
  check_output "$work/tocke.xyz" "$work/tocke_D96-17_TM_SVS2010.xyz" \
    "$work/tocke_D96-17_TM_SVS2010.rep"
  row "TXT, D96/TM + SVS2010 -> ITRS" "$points" 1.5 -- \
    "$cli" "${to_itrs[@]}" "$work/tocke.txt" -- "$cli" "${to_itrs[@]}" "${tm[@]}" "$work/tm.txt"
  check_output "$work/tm.txt" "$work/tm_ITRF2014.txt" "$work/tm_ITRF2014.rep"
  row "TXT, ITRS -> D96/TM + SVS2010, zero velocities" "$points" 1.5 -- \
    "$cli" "${to_etrs[@]}" "$work/tocke.txt" -- "$cli" "${to_etrs[@]}" "${tm[@]}" "$work/tocke.txt"
  check_output "$work/tocke.txt" "$work/tocke_D96-17_TM_SVS2010.txt" \
    "$work/tocke_D96-17_TM_SVS2010.rep"
  rm -f "$work"/tocke* "$work"/geo* "$work"/tm*
  echo "median of $runs runs each; the two runs alternate; memory is peak RSS"
}
if [ "$rows" = forms ]; then
  forms
  exit 0
fi

# SINEX: station solutions with velocities and their full lower COVA matrix (1000 solutions:
# 6000 parameters, 18 million values), ITRS -> ETRS89, against a floor that reads and writes
# the same numbers in their columns once; the matrix streams in bands, so the run's peak
# memory must stay under 64 MiB.
sinex_peak_check() {
  if [ "$run_peak" -gt $((64 * 1024)) ]; then
    echo "peak memory of the SINEX run: $run_peak KiB, target under 65536 KiB  MISSED"
  else
    echo "peak memory of the SINEX run: $run_peak KiB, target under 65536 KiB  met"
  fi
}

sinex() {
  local sinex_stations="${KORAVIN_BENCH_SINEX:-1000}"
  "$generate" snx "$sinex_stations" "$work/RESITEV.SNX"
  row "SINEX + full COVA, ITRS -> ETRS89" "$sinex_stations" 2.0 -- \
    "$floor" snx "$work/RESITEV.SNX" "$work/FLOOR.SNX" -- \
    "$cli" "${to_etrs[@]}" "${with_file[@]}" "$work/RESITEV.SNX"
  # The output has the input's lines and the run's line in FILE/COMMENT.
  if [ "$(lines_of "$work/RESITEV_D96-17.SNX")" != "$(($(lines_of "$work/RESITEV.SNX") + 1))" ] ||
    grep -q 'zunaj' "$work/RESITEV_D96-17.rep"; then
    echo "run_bench: RESITEV_D96-17.SNX is not the transformed RESITEV.SNX" >&2
    exit 1
  fi
  sinex_peak_check
  # The other way: the same numbers taken as D96-17, the run's date their epoch (the run
  # warns that the file names ITRF2014).
  row "SINEX + full COVA, ETRS89 -> ITRS" "$sinex_stations" 2.0 -- \
    "$floor" snx "$work/RESITEV.SNX" "$work/FLOOR.SNX" -- \
    "$cli" "${to_itrs[@]}" "${with_file[@]}" "$work/RESITEV.SNX"
  if [ "$(lines_of "$work/RESITEV_ITRF2014.SNX")" != "$(($(lines_of "$work/RESITEV.SNX") + 1))" ] ||
    grep -q 'zunaj' "$work/RESITEV_ITRF2014.rep"; then
    echo "run_bench: RESITEV_ITRF2014.SNX is not the transformed RESITEV.SNX" >&2
    exit 1
  fi
  sinex_peak_check
  rm -f "$work"/RESITEV* "$work/FLOOR.SNX"
}

# SINEX matrices against targets of their own (time and peak memory of the run; no floor):
# INFO matrices of 500 and 1,000 station solutions (3,000 and 6,000 parameters), inverted for
# the standard deviations (target: 6,000 in 10 s, the normal matrix held once) and carried
# through; the block-diagonal COVA of 8,334 solutions
# (50,004 parameters, station by station: it streams in bands of one solution, each band
# worked only where it has elements); full COVA matrices of 1,000 and 2,000 solutions whose
# parameters stand by type (6,000 and 12,000 parameters: held as one triangle of
# n (n + 1) / 2 values, target that and 64 MiB); the normal equations of 1,000 solutions
# (6,000 parameters, a full N: streamed in bands, never inverted, so no n^2 array).
# KORAVIN_BENCH_ROWS=matrices runs only these.
# matrix_row LABEL PARAMETERS SECONDS KIB KIND STATIONS
matrix_row() {
  local label=$1 count=$2 seconds=$3 kib=$4 kind=$5 stations=$6
  local file="$work/MATRIKA.SNX" times=() cpus=() peak=0 t m c verdict
  "$generate" "$kind" "$stations" "$file"
  : >"$work/stderr"
  for ((i = 0; i < runs; i++)); do
    measure_once "$cli" "${to_etrs[@]}" "${with_file[@]}" "$file"
    read -r t m c <"$work/measured"
    times+=("$t")
    cpus+=("$c")
    if larger "$m" "$peak"; then peak=$m; fi
  done
  if [ "$(lines_of "$work/MATRIKA_D96-17.SNX")" != "$(($(lines_of "$file") + 1))" ] ||
    grep -q 'zunaj' "$work/MATRIKA_D96-17.rep"; then
    echo "run_bench: MATRIKA_D96-17.SNX is not the transformed $kind file" >&2
    exit 1
  fi
  t=$(median "${times[@]}")
  c=$(median "${cpus[@]}")
  verdict="met"
  if larger "$t" "$seconds" || [ "$peak" -gt "$kib" ]; then verdict="MISSED"; fi
  printf '%-36s %7s %9.3f %9.3f %7s %11s %11s  %s\n' "$label" "$count" "$t" "$c" \
    "<=${seconds}" "$peak" "<=${kib}" "$verdict"
  if [ -s "$work/stderr" ]; then
    sed 's/^/    stderr: /' "$work/stderr" | sort -u | head -5
  fi
  rm -f "$work"/MATRIKA*
}

# n (n + 1) / 2 doubles and 64 MiB, in KiB; n^2 doubles (the normal matrix) and 64 MiB.
triangle_kib() { echo $(($1 * ($1 + 1) / 2 * 8 / 1024 + 64 * 1024)); }
square_kib() { echo $(($1 * $1 * 8 / 1024 + 64 * 1024)); }

sinex_matrices() {
  printf '%-36s %7s %9s %9s %7s %11s %11s\n' \
    "SINEX matrix, ITRS -> ETRS89" "params" "run [s]" "CPU [s]" "target" "run [KiB]" "target"
  matrix_row "INFO, full" 3000 10 "$(square_kib 3000)" snx-info 500
  matrix_row "INFO, full" 6000 10 "$(square_kib 6000)" snx-info 1000
  matrix_row "COVA, block-diagonal, grouped" 50004 15 $((100 * 1024)) snx-blocks 8334
  matrix_row "COVA, full, parameters by type" 6000 60 "$(triangle_kib 6000)" snx-scattered 1000
  matrix_row "COVA, full, parameters by type" 12000 240 "$(triangle_kib 12000)" snx-scattered 2000
  matrix_row "Normal equations, full, grouped" 6000 10 $((100 * 1024)) snx-neq 1000
  echo "median of $runs runs each; CPU is user and system time of all threads; memory is peak RSS"
}
if [ "$rows" = matrices ]; then
  sinex_matrices
  exit 0
fi

printf '%-44s %9s %9s %9s %6s %7s %11s %11s\n' \
  "run" "points" "floor [s]" "run [s]" "ratio" "target" "floor [KiB]" "run [KiB]"
if [ "$rows" = sinex ]; then
  sinex
  echo "median of $runs runs each; floor and run alternate; memory is peak RSS"
  sinex_matrices
  exit 0
fi

# delimited FILE FLOOR_KIND LABEL [--velocities file]: both directions of one file.
delimited() {
  local file=$1 floor_kind=$2 label=$3
  shift 3
  local base="${file%.*}" extension="${file##*.}"
  row "$label, ETRS89 -> ITRS" "$points" 2.0 -- \
    "$floor" "$floor_kind" "$file" "$work/floor.$extension" -- "$cli" "${to_itrs[@]}" "$@" "$file"
  check_output "$file" "${base}_ITRF2014.$extension" "${base}_ITRF2014.rep"
  row "$label, ITRS -> ETRS89" "$points" 2.0 -- \
    "$floor" "$floor_kind" "$file" "$work/floor.$extension" -- "$cli" "${to_etrs[@]}" "$@" "$file"
  check_output "$file" "${base}_D96-17.$extension" "${base}_D96-17.rep"
  rm -f "${base}"_ITRF2014.* "${base}"_D96-17.* "$work/floor.$extension" "$file"
}

row "XYZ, ETRS89 -> ITRS" "$points" 1.5 -- \
  "$floor" xyz "$work/tocke.xyz" "$work/floor.xyz" -- "$cli" "${to_itrs[@]}" "$work/tocke.xyz"
check_output "$work/tocke.xyz" "$work/tocke_ITRF2014.xyz" "$work/tocke_ITRF2014.rep"
peak_points=$run_peak
row "XYZ, ITRS -> ETRS89, zero velocities" "$points" 2.0 -- \
  "$floor" xyz "$work/tocke.xyz" "$work/floor.xyz" -- "$cli" "${to_etrs[@]}" "$work/tocke.xyz"
check_output "$work/tocke.xyz" "$work/tocke_D96-17.xyz" "$work/tocke_D96-17.rep"
rm -f "$work"/tocke_ITRF2014.* "$work"/tocke_D96-17.* "$work/floor.xyz" "$work/tocke.xyz"

delimited "$work/tocke.csv" csv "CSV, zero velocities"
delimited "$work/hitrosti.csv" csv-vel "CSV, velocities from the file" "${with_file[@]}"
delimited "$work/tocke.txt" txt "TXT, zero velocities"
delimited "$work/hitrosti.txt" txt-vel "TXT, velocities from the file" "${with_file[@]}"

# Bernese rows: CRD in, CRD and VEL out.
bernese() {  # LABEL INPUT_CRD INPUT_VEL OUTPUT_BASE FLOOR_KIND [CLI OPTIONS...]
  local label=$1 crd=$2 vel=$3 out=$4 floor_kind=$5
  shift 5
  local floor_inputs=("$crd")
  if [ "$floor_kind" = crd-vel ]; then floor_inputs+=("$vel"); fi
  row "$label" "$stations" 2.0 -- \
    "$floor" "$floor_kind" "${floor_inputs[@]}" "$work/FLOOR.CRD" "$work/FLOOR.VEL" -- \
    "$cli" "$@" "$crd"
  check_output "$crd" "$out.CRD" "$out.rep"
  check_output "$crd" "$out.VEL" "$out.rep"
  rm -f "$out".*
}
bernese "CRD+VEL, ETRS89 -> ITRS, zero velocities" "$work/POSTAJE.CRD" "$work/POSTAJE.VEL" \
  "$work/POSTAJE_ITRF2014" crd "${to_itrs[@]}"
bernese "CRD+VEL, ITRS -> ETRS89, zero velocities" "$work/ITRS.CRD" "$work/ITRS.VEL" \
  "$work/ITRS_D96-17" crd "${to_etrs[@]}"
bernese "CRD+VEL, ETRS89 -> ITRS, velocities from VEL" "$work/POSTAJE.CRD" "$work/POSTAJE.VEL" \
  "$work/POSTAJE_ITRF2014" crd-vel "${to_itrs[@]}" "${with_file[@]}"
bernese "CRD+VEL, ITRS -> ETRS89, velocities from VEL" "$work/ITRS.CRD" "$work/ITRS.VEL" \
  "$work/ITRS_D96-17" crd-vel "${to_etrs[@]}" "${with_file[@]}"

sinex

echo "median of $runs runs each; floor and run alternate; memory is peak RSS"
sinex_matrices

# Peak memory must not grow with the file: one run over ten times the points.
if [ "$large" != 0 ]; then
  many=$((points * 10))
  need_kib=$((many * 130 / 1024))  # input about 37 bytes a point, output about 55, report
  free_kib=$(df -Pk "$work" | awk 'NR==2{print $4}')
  if [ "$free_kib" -lt "$need_kib" ]; then
    echo "run_bench: $((free_kib / 1024)) MiB free in $work, $((need_kib / 1024)) MiB needed;" \
      "the large file is left out" >&2
  else
    "$generate" xyz "$many" "$work/velike.xyz"
    : >"$work/stderr"
    measure_once "$cli" "${to_itrs[@]}" "$work/velike.xyz"
    read -r t peak_many _ <"$work/measured"
    check_output "$work/velike.xyz" "$work/velike_ITRF2014.xyz" "$work/velike_ITRF2014.rep"
    rm -f "$work"/velike*
    growth=$((peak_many - peak_points))
    verdict="met"
    if [ "$growth" -gt 1024 ]; then verdict="MISSED"; fi
    printf 'peak memory, XYZ ETRS89 -> ITRS: %s points %s KiB, %s points %s KiB (%s s):' \
      "$points" "$peak_points" "$many" "$peak_many" "$t"
    printf ' %+d KiB, target within 1024 KiB  %s\n' "$growth" "$verdict"
  fi
fi

forms
