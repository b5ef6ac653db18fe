#!/usr/bin/env bash
# scripts/plugin-zip.sh OUTPUT.zip LIBRARY...
# The QGIS plugin as a zip for QGIS's "Install from ZIP": the folder koravin_processing/
# with the given libraries (koravin.dll, libkoravin.so.1) beside its Python files, where the
# plugin looks for the library first, and the quasi-geoid's credit.
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "$1")
shift
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/koravin_processing"
cp qgis/koravin_processing/*.py qgis/koravin_processing/metadata.txt LICENSE \
   "$stage/koravin_processing/"
for library in "$@"; do
  cp -L "$library" "$stage/koravin_processing/$(basename "$library")"
done
rm -f "$output"
(cd "$stage" && zip -q -r -X "$output" koravin_processing)
echo "$output"
