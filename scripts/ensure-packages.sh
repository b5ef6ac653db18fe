#!/usr/bin/env bash
# Installs with apt-get whatever of the build's Debian packages this machine lacks. One line
# says what it installs; apt-get's own output goes to a log file, which is named, with its
# last lines, only when the installation fails.
set -euo pipefail
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libopenblas0-pthread qt6-base-dev qt6-translations-l10n
          python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest proj-bin pkg-config "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

log_dir="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/koravin"
if ! mkdir -p "$log_dir" 2>/dev/null || [ ! -w "$log_dir" ]; then
  log_dir="$(mktemp -d)"
fi
log="$log_dir/apt-get.log"
echo "Installing ${#missing[@]} Debian package(s) with apt-get: ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# env, not an assignment before sudo: sudo would drop it from the environment.
if ! { $SUDO apt-get update &&
       $SUDO env DEBIAN_FRONTEND=noninteractive \
         apt-get install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  echo "Installing the packages failed; apt-get's output is in $log, which ends with:" >&2
  tail -n 15 "$log" | sed 's/^/  /' >&2
  exit 1
fi
