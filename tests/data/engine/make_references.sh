#!/usr/bin/env bash
# Makes the reference values of the national forms with PROJ's command-line tools (Debian's
# proj-bin), an implementation independent of ours. Kept as data: the tests never run PROJ.
#   tests/data/engine/make_references.sh [GEOID_FOLDER]
# GEOID_FOLDER holds si_gurs_SLO-VRP2016-Koper.tif (SLO-VRP2016/Koper, (c) GURS, CC BY 4.0).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
geoid=${1:-/work/shared/data/geoid}
d96tm="+proj=tmerc +lat_0=0 +lon_0=15 +k=0.9999 +x_0=500000 +y_0=-5000000 +ellps=GRS80"

# Points: a lattice over the D96/TM zone (11.5-18.5 deg E) from 34 to 82 deg N, and points
# spread over Slovenia by a fixed pseudo-random sequence.
points() {
  awk 'BEGIN {
    for (lat = 34; lat <= 82; lat += 6) for (lon = 11.5; lon <= 18.5; lon += 0.875)
      printf "%.10f %.10f\n", lat, lon
    srand(24)
    for (i = 0; i < 60; ++i) printf "%.10f %.10f\n", 45.4 + 1.5 * rand(), 13.3 + 3.3 * rand()
  }'
}

{
  echo "# D96/TM (EPSG:3794) by PROJ $(cct --version 2>&1 | sed -n 's/.*Rel\. \([^,]*\),.*/\1/p'):"
  echo "#   cct -d 9 $d96tm"
  echo "# latitude longitude (deg)   easting northing (m)"
  points | awk '{ print $2, $1, 0, 0 }' | cct -d 9 $d96tm |
    paste -d' ' <(points) - | awk '{ printf "%s %s %s %s\n", $1, $2, $3, $4 }'
} > "$here/d96tm_proj.txt"

{
  echo "# Geographic <-> geocentric on GRS80 by PROJ:"
  echo "#   cct -d 9 +proj=cart +ellps=GRS80"
  echo "# latitude longitude (deg) h (m)   X Y Z (m)"
  awk 'BEGIN {
    srand(1980)
    for (i = 0; i < 40; ++i)
      printf "%.10f %.10f %.4f\n", 34 + 48 * rand(), -32 + 102 * rand(), -100000 + 200000 * rand()
    for (i = 0; i < 40; ++i)
      printf "%.10f %.10f %.4f\n", 45.4 + 1.5 * rand(), 13.3 + 3.3 * rand(), -50 + 3000 * rand()
  }' > "$here/.geographic"
  awk '{ print $2, $1, $3, 0 }' "$here/.geographic" | cct -d 9 +proj=cart +ellps=GRS80 |
    paste -d' ' "$here/.geographic" - | awk '{ printf "%s %s %s %s %s %s\n", $1, $2, $3, $4, $5, $6 }'
  rm -f "$here/.geographic"
} > "$here/grs80_cartesian_proj.txt"

{
  echo "# SLO-VRP2016/Koper, (c) GURS, CC BY 4.0: N by PROJ's vgridshift on the GeoTIFF grid:"
  echo "#   PROJ_DATA=<geoid folder> cct -d 7 +proj=vgridshift +grids=si_gurs_SLO-VRP2016-Koper.tif +multiplier=1"
  echo "# (heights 0 in, so the height out is N; the GeoTIFF holds float32, within 3 µm of the"
  echo "# published millimetres). Grid corners, edges, and points spread over the grid."
  echo "# latitude longitude (deg)   N (m)"
  awk 'BEGIN {
    print 45, 13; print 47, 13; print 45, 17; print 47, 17; print 46.05, 14.5
    print 46, 13; print 46, 17; print 45, 15; print 47, 15
    srand(2016)
    for (i = 0; i < 80; ++i) printf "%.10f %.10f\n", 45 + 2 * rand(), 13 + 4 * rand()
  }' > "$here/.grid"
  awk '{ print $2, $1, 0, 0 }' "$here/.grid" |
    PROJ_DATA="$geoid" cct -d 7 +proj=vgridshift +grids=si_gurs_SLO-VRP2016-Koper.tif +multiplier=1 |
    paste -d' ' "$here/.grid" - | awk '{ printf "%s %s %s\n", $1, $2, $5 }'
  rm -f "$here/.grid"
} > "$here/slo_vrp2016_koper_proj.txt"

# Conversions on the ETRS89 side: four points of Slovenia (Ljubljana, Koper, Triglav, Murska
# Sobota) given as D96-17 latitude, longitude and h, each in every form of D96-17 and in the
# two forms of D17, by PROJ: X, Y, Z (cart), D96/TM e, n (tmerc), SVS2010 H (vgridshift)
# and D17 by the inverse of the similarity D17 -> D96-17 (helmert, position vector rotations).
similarity="+proj=helmert +x=0.236635 +y=-0.098535 +z=-0.201265 +rx=0.01779 +ry=-0.003673 \
+rz=0.0243695 +convention=position_vector"
{
  echo "# Every form of four points by PROJ $(cct --version 2>&1 | sed -n 's/.*Rel\. \([^,]*\),.*/\1/p'), from D96-17 latitude, longitude, h:"
  echo "#   X Y Z:          cct -d 6 +proj=cart +ellps=GRS80"
  echo "#   e n:            cct -d 6 $d96tm"
  echo "#   H:              PROJ_DATA=<geoid folder> cct -d 6 +proj=vgridshift +grids=si_gurs_SLO-VRP2016-Koper.tif +multiplier=-1"
  echo "#   D17 X Y Z:      cct -d 6 +proj=pipeline +step +proj=cart +ellps=GRS80 +step +inv $similarity"
  echo "#   D17 lat lon h:  the same +step +inv +proj=cart +ellps=GRS80 (cct -d 12)"
  echo "# D96-17: lat lon h X Y Z e n H   D17: X Y Z lat lon h"
  printf '%s\n' "46.05 14.5 345.0" "45.548 13.73 60.0" "46.379 13.837 2910.0" \
    "46.658 16.166 240.0" > "$here/.points"
  lonlath=$(awk '{ print $2, $1, $3, 0 }' "$here/.points")
  paste -d' ' \
    <(awk '{ printf "%.10f %.10f %.4f\n", $1, $2, $3 }' "$here/.points") \
    <(echo "$lonlath" | cct -d 6 +proj=cart +ellps=GRS80 | awk '{ print $1, $2, $3 }') \
    <(echo "$lonlath" | cct -d 6 $d96tm | awk '{ print $1, $2 }') \
    <(echo "$lonlath" | PROJ_DATA="$geoid" cct -d 6 +proj=vgridshift \
        +grids=si_gurs_SLO-VRP2016-Koper.tif +multiplier=-1 | awk '{ print $3 }') \
    <(echo "$lonlath" | cct -d 6 +proj=pipeline +step +proj=cart +ellps=GRS80 \
        +step +inv $similarity | awk '{ print $1, $2, $3 }') \
    <(echo "$lonlath" | cct -d 12 +proj=pipeline +step +proj=cart +ellps=GRS80 \
        +step +inv $similarity +step +inv +proj=cart +ellps=GRS80 | awk '{ print $2, $1, $3 }')
  rm -f "$here/.points"
} > "$here/etrs_conversions_proj.txt"
