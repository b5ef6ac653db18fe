#!/usr/bin/env bash
# Builds targets of a configured build folder (all of them without any) and shows the
# progress briefly: HEADER before the first piece of work, then one line for every tenth
# of the build; warnings and errors in full; nothing when everything is up to date.
#   scripts/build.sh BUILD_DIR HEADER [TARGET...]
set -euo pipefail
build=$1
header=$2
shift 2
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
# Each line is shown as it comes, also into a file or a pipe: Debian's mawk reads a pipe in
# large blocks unless it is interactive (an option that gawk does not know), and fflush()
# pushes every line out.
awk_options=()
case "$(awk -W version 2>&1 </dev/null || true)" in
  *mawk*) awk_options=(-W interactive) ;;
esac
# Make shows "[ 45%] ...", Ninja "[12/230] ..."; both are turned into a tenth.
cmake --build "$build" -j"$(nproc)" "${targets[@]}" 2>&1 | awk "${awk_options[@]}" -v header="$header" '
  function started() { if (!shown && header != "") print header; shown = 1 }
  function step(tenth) { if (tenth > last) { started(); print; last = tenth; fflush() } }
  BEGIN { last = -1 }
  /^ninja: no work to do|Re-checking globbed directories|^-- |Built target |^Scanning dependencies|^Consolidate compiler generated/ { next }
  /^\[ *[0-9]+%\]/ { step(int(substr($0, 2, index($0, "%") - 2) / 10)); next }
  /^\[[0-9]+\/[0-9]+\]/ {
    split(substr($0, 2, index($0, "]") - 2), done, "/")
    step(int(10 * done[1] / done[2]))
    next
  }
  { started(); print; fflush() }
'
