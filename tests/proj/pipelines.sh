#!/usr/bin/env bash
# tests/proj/pipelines.sh KORAVIN_CLI INPUT.xyz GRID_DIR WORK
# For every pair of frames (both directions) and every form of the ETRS89 side, the PROJ
# pipeline printed by `koravin-cli --proj-pipeline` run by PROJ's cct must give the numbers
# koravin-cli writes for the same points: within 0.01 mm, plus half a unit of the last
# decimal the command line writes (16 significant digits in X, Y, Z; 10 decimals of a
# degree; 4 decimals in D96/TM and heights). GRID_DIR holds the quasi-geoid's grid as PROJ
# reads it. Prints each difference beyond that and exits with 1.
set -euo pipefail
cli=$1 input=$2 grid_dir=$3 work=$4
export PROJ_DATA=$grid_dir PROJ_LIB=$grid_dir PROJ_NETWORK=OFF
rm -rf "$work"
mkdir -p "$work"
failed="$work/failed.txt"  # one line per failed case (cases run in subshells)
: >"$failed"

# date, time and the epoch KORAVIN computes for them (each day 1/365 or 1/366 of its year)
dates=("2021-07-01 12:00:00 2021.4972602739726" "2008-02-29 06:00:00 2008.1618852459017")

# compare KIND KORAVIN_OUTPUT CCT_OUTPUT LABEL: KIND xyz, geographic or tm
compare() {
  local kind=$1 expected=$2 actual=$3 label=$4
  # tolerances per column: 0.01 mm (in degrees for latitude and longitude, 1 degree of
  # longitude taken as 111.3 km however narrow) plus the command line's rounding
  local report
  report=$(paste -d ' ' <(tr -d '\r' <"$expected") "$actual" | awk -v kind="$kind" '
    function abs(v) { return v < 0 ? -v : v }
    {
      for (i = 1; i <= 3; ++i) {
        e = $i; a = $(i + 3)
        if (kind == "xyz") tol = 1e-5 + 5e-16 * abs(e) * 10
        else if (kind == "geographic" && i < 3) tol = 1e-5 / 111300 / (i == 2 ? cos(46 * 3.14159265 / 180) : 1) + 5e-11
        else tol = 1e-5 + 5e-5
        if (abs(a - e) > tol) printf "  line %d column %d: koravin-cli %s, cct %.10f\n", NR, i, e, a
      }
    }
    END { if (NR == 0) print "  no points" }')
  if [ -n "$report" ]; then
    printf 'FAILED: %s\n%s\n' "$label" "$report" >&2
    echo "$label" >>"$failed"
  fi
}

# case FROM TO FORM HEIGHT INPUT DATE TIME EPOCH: the run and the pipeline of one choice.
case_of() {
  local from=$1 to=$2 form=$3 height=$4 in=$5 date=$6 time=$7 epoch=$8
  local label="$from -> $to ($form, $height, $date $time)"
  local dir="$work/$from-$to-$form-$height-$date"
  local options=(--from "$from" --to "$to")
  if [ "$form" != xyz ] || [ "$height" != ellipsoidal ]; then
    options+=(--etrs-coordinates "$form" --etrs-height "$height")
  fi
  mkdir -p "$dir"
  cp "$in" "$dir/input.xyz"
  "$cli" "${options[@]}" --date "$date" --time "$time" -q "$dir/input.xyz"
  local output
  output=$(ls "$dir"/input_*.xyz)
  local pipeline
  pipeline=$("$cli" "${options[@]}" --proj-pipeline)
  tr -d '\r' <"$dir/input.xyz" | awk -v t="$epoch" '{print $1, $2, $3, t}' |
    cct -d 12 $pipeline >"$dir/cct.txt"
  local kind=xyz
  case "$from" in D96-17|D17) ;; *) kind=$form ;; esac
  compare "$kind" "$output" "$dir/cct.txt" "$label"
  echo "$output"
}

forms_of() {
  if [ "$1" = D96-17 ]; then
    echo "xyz ellipsoidal" "geographic ellipsoidal" "geographic svs2010" "tm ellipsoidal" "tm svs2010"
  else
    echo "xyz ellipsoidal" "geographic ellipsoidal"
  fi
}

for etrs in D96-17 D17; do
  for itrs in ITRF2000 ITRF2005 ITRF2008 ITRF2014 ITRF2020; do
    for entry in "${dates[@]}"; do
      read -r date time epoch <<<"$entry"
      forms=$(forms_of "$etrs" | tr ' ' '\n' | paste -d ' ' - -)
      # The forms at one date; another date (the same pipeline) in X, Y, Z.
      [ "$entry" = "${dates[0]}" ] || forms="xyz ellipsoidal"
      while read -r form height; do
        # ITRS -> ETRS89 in the form, then those numbers back from ETRS89 to ITRS.
        etrs_points=$(case_of "$itrs" "$etrs" "$form" "$height" "$input" "$date" "$time" "$epoch")
        case_of "$etrs" "$itrs" "$form" "$height" "$etrs_points" "$date" "$time" "$epoch" >/dev/null
      done <<<"$forms"
    done
  done
done

# ETRS89 on both sides: D17 <-> D96-17 and the forms of one realization, no epoch.
convert() {
  local from=$1 to=$2 in=$3 kind=$4
  shift 4
  local dir="$work/convert-$from-$to-$*"
  dir=${dir// /_}
  mkdir -p "$dir"
  cp "$in" "$dir/input.xyz"
  "$cli" --from "$from" --to "$to" "$@" -q "$dir/input.xyz"
  tr -d '\r' <"$dir/input.xyz" | cct -d 12 $("$cli" --from "$from" --to "$to" "$@" --proj-pipeline) >"$dir/cct.txt"
  compare "$kind" "$(ls "$dir"/input_*.xyz)" "$dir/cct.txt" "$from -> $to ($*)"
}
convert D17 D96-17 "$input" xyz
convert D96-17 D17 "$input" xyz
convert D96-17 D96-17 "$input" tm --to-coordinates tm --to-height svs2010
convert D17 D96-17 "$input" geographic --to-coordinates geographic

# Refused as argument errors (exit 2, one line saying why): a pipeline carries no
# velocities; an INPUT beside --proj-pipeline.
refused() {
  local expected=$1
  shift
  local status=0
  "$cli" "$@" 2>"$work/stderr.txt" >/dev/null || status=$?
  if [ "$status" -ne 2 ] || ! grep -q "$expected" "$work/stderr.txt"; then
    echo "FAILED: koravin-cli $* (exit $status): $(cat "$work/stderr.txt")" >&2
    echo "$*" >>"$failed"
  fi
}
refused "carries no velocities" --from ITRF2014 --to D96-17 --velocities file --proj-pipeline
refused "takes no INPUT" --proj-pipeline "$input"

if [ -s "$failed" ]; then
  echo "$(wc -l <"$failed") case(s) failed" >&2
  exit 1
fi
rm -rf "$work"
echo "every pipeline reproduces koravin-cli"
