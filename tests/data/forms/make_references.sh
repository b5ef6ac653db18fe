#!/usr/bin/env bash
# Makes the PROJ reference values of the form runs (PROJ's cct, Debian's proj-bin; kept as
# data, the tests never run PROJ):
#   tests/data/forms/make_references.sh [GEOID_FOLDER]
# itrs_D96-17_proj.txt: the geocentric D96-17 points of the run itrs.xyz -> D96-17
#   (itrs_D96-17.xyz, the run's own geocentric output) as latitude, longitude, h and as
#   D96/TM e, n with SVS2010 H, by PROJ; the geographic and D96/TM runs of itrs.xyz must agree.
# tm_proj.txt: the D96/TM points with SVS2010 heights of tm.txt as geocentric D96-17 X, Y, Z,
#   by PROJ; the run of those X, Y, Z to ITRF2014 must agree with the run of tm.txt.
# GEOID_FOLDER holds si_gurs_SLO-VRP2016-Koper.tif (SLO-VRP2016/Koper, (c) GURS, CC BY 4.0).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export PROJ_DATA=${1:-/work/shared/data/geoid}
geoid="+proj=vgridshift +grids=si_gurs_SLO-VRP2016-Koper.tif"
d96tm="+proj=tmerc +lat_0=0 +lon_0=15 +k=0.9999 +x_0=500000 +y_0=-5000000 +ellps=GRS80"

# The points inside SLO-VRP2016/Koper: lines 2 to 7 of the geocentric output (line 1 is the
# geocentre, the header line of itrs.xyz read as numbers).
inside=$(sed -n 2,7p "$here/itrs_D96-17.xyz" | tr -d '\r' | awk '{ print $1, $2, $3, 0 }')
{
  echo "# PROJ $(cct --version 2>&1 | sed -n 's/.*Rel\. \([^,]*\),.*/\1/p') from lines 2 to 7 of itrs_D96-17.xyz:"
  echo "#   cct -d 12 +proj=pipeline +step +inv +proj=cart +ellps=GRS80"
  echo "#   cct -d 6 +proj=pipeline +step +inv +proj=cart +ellps=GRS80 +step $geoid +multiplier=-1 +step $d96tm"
  echo "# latitude longitude (deg) h (m)   e n (m) H (m)"
  paste -d' ' \
    <(echo "$inside" | cct -d 12 +proj=pipeline +step +inv +proj=cart +ellps=GRS80 |
        awk '{ print $2, $1, $3 }') \
    <(echo "$inside" | cct -d 6 +proj=pipeline +step +inv +proj=cart +ellps=GRS80 \
        +step $geoid +multiplier=-1 +step $d96tm | awk '{ print $1, $2, $3 }')
} > "$here/itrs_D96-17_proj.txt"

# The points of tm.txt inside the grid (the header, Vienna and the short line left out).
{
  echo "# PROJ from the D96/TM points with SVS2010 heights of tm.txt (name e n H):"
  echo "#   cct -d 6 +proj=pipeline +step +inv $d96tm +step $geoid +multiplier=1 +step +proj=cart +ellps=GRS80"
  echo "# name   X Y Z (m), ETRS89 D96-17"
  points=$(tr -d '\r' < "$here/tm.txt" | awk 'NF >= 4 && $1 != "Ime" && $1 != "DUNA"' |
           tr ',' '.' | awk '{ print $1, $2, $3, $4 }')
  paste -d' ' <(echo "$points" | awk '{ print $1 }') \
    <(echo "$points" | awk '{ print $2, $3, $4, 0 }' |
        cct -d 6 +proj=pipeline +step +inv $d96tm +step $geoid +multiplier=1 \
          +step +proj=cart +ellps=GRS80 | awk '{ print $1, $2, $3 }')
} > "$here/tm_proj.txt"
