#!/usr/bin/env bash
# Makes engine/data/SLO-VRP2016-Koper.grid, the form of the quasi-geoid SLO-VRP2016/Koper
# kept in the repository, from the grid as GURS publishes it as text (longitude, latitude,
# N in metres with 3 decimals; rows north to south, columns west to east):
#   scripts/compact-geoid.sh SLO-VRP2016-Koper.txt > engine/data/SLO-VRP2016-Koper.grid
# The compact form keeps every value exactly (N in whole millimetres, the grid's own
# precision), one grid row per line. The script checks that the grid is complete and in
# order, so that a value's place in the file is its place on the grid.
set -euo pipefail
input=${1:?usage: compact-geoid.sh SLO-VRP2016-Koper.txt}
source_name=$(basename "$input")
awk -v source="$source_name" '
  BEGIN {
    columns = 321; rows = 241           # 13.0-17.0 deg E by 1/80, 47.0-45.0 deg N by 1/120
    print "# SLO-VRP2016/Koper, (c) GURS, CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/)"
    print "# Hybrid quasi-geoid of Slovenia by Geodetska uprava Republike Slovenije (GURS): height"
    print "# anomaly N for SVS2010 normal heights, H = h - N, h ellipsoidal on GRS80 (ETRS89 D96)."
    print "# Source: " source ", the grid as GURS publishes it (text, N in m, 3 decimals)."
    print "# Made by scripts/compact-geoid.sh; every value exactly as published."
    print "# Extent: longitude 13.0 to 17.0 deg E, latitude 47.0 to 45.0 deg N; grid points."
    print "# Spacing: 0.0125 deg (1/80) in longitude, 1/120 deg in latitude."
    print "# Layout: 241 lines, one per grid row from north (47.0) to south (45.0); in each line"
    print "# 321 values from west (13.0) to east (17.0)."
    print "# Units: N in millimetres (whole numbers)."
    row = 0; column = 0; line = ""
  }
  /^#/ || NF == 0 { next }
  {
    if (NF != 3) { print "line " NR ": three numbers expected" > "/dev/stderr"; exit 1 }
    lon = 13.0 + column / 80.0; lat = 47.0 - row / 120.0
    if ((($1 - lon) ^ 2) > 1e-10 || (($2 - lat) ^ 2) > 1e-10) {
      print "line " NR ": grid point " lon " " lat " expected" > "/dev/stderr"; exit 1
    }
    if ($3 !~ /^[0-9]+\.[0-9][0-9][0-9]$/) {
      print "line " NR ": N with 3 decimals expected" > "/dev/stderr"; exit 1
    }
    value = $3; sub(/\./, "", value); sub(/^0+/, "", value)
    line = line (column ? " " : "") value
    if (++column == columns) { print line; line = ""; column = 0; ++row }
  }
  END {
    if (row != rows || column != 0) { print "incomplete grid: " row " rows" > "/dev/stderr"; exit 1 }
  }
' "$input"
