#!/usr/bin/env bash
# Checks that the setup program describes KORAVIN in Slovenian, installs it silently under
# wine, runs the installed koravin-cli.exe, checks the Start-menu entry and the uninstaller's
# registration, that wine put no menu entry or icon into the user's home, and uninstalls
# silently.
# Usage: scripts/test-windows-setup.sh SETUP.exe VERSION   (WINEPREFIX as the build's)
set -euo pipefail
setup=$1
version=$2
: "${WINEPREFIX:?the wine prefix of the Windows build}"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORAVIN'
folder="$WINEPREFIX/drive_c/Program Files/KORAVIN"
link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KORAVIN/KORAVIN.lnk"
fail() { echo "setup test: $*" >&2; exit 1; }

# The version information (UTF-16 strings of the executable's resources): in Slovenian
# (its block named by language 0x0424 and the language's code page), naming the forms.
info=$(strings -e l "$setup")
for text in '^0424' 'Namestitev programa KORAVIN' 'D96/TM' 'SVS2010'; do
  grep -qE -- "$text" <<<"$info" || fail "the version information does not say $text"
done

# What wine's menu builder would write into the user's home for a Start-menu entry. On a fresh
# machine none of these folders exists and find fails: that is an empty list, not an error.
data=${XDG_DATA_HOME:-$HOME/.local/share}
config=${XDG_CONFIG_HOME:-$HOME/.config}
menus() {
  find "$data/applications/wine" "$data/desktop-directories" "$data/icons" \
    "$config/menus/applications-merged" -type f 2>/dev/null | sort || true
}
menus_before=$(menus)

wine "$setup" /S
for file in koravin.exe koravin-cli.exe koravin.dll koravin_c.h koravin_processing.zip uninstall.exe README.md LICENSE; do
  [ -f "$folder/$file" ] || fail "$file not installed"
done
[ -f "$link" ] || fail "no Start-menu entry"
timeout 60 wineserver -w || true  # wine's helpers have ended
[ "$(menus)" = "$menus_before" ] ||
  fail "wine wrote menu entries or icons into $data or $config (winemenubuilder not disabled)"
wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'uninstall.exe' ||
  fail "the uninstaller is not registered"
wine reg query "$key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
  fail "the registered version is not $version"
installed=$(wine 'C:\Program Files\KORAVIN\koravin-cli.exe' --version | tr -d '\r')
case "$installed" in *"$version"*) ;; *) fail "koravin-cli --version says: $installed" ;; esac

# The uninstaller runs on from a copy of itself in the temporary folder.
wine "$folder/uninstall.exe" /S
for _ in $(seq 60); do
  [ ! -e "$folder" ] && break
  sleep 0.5
done
[ ! -e "$folder" ] || fail "the program folder is still there after uninstalling"
[ ! -e "$link" ] || fail "the Start-menu entry is still there after uninstalling"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller is still registered"; fi
echo "The setup program installs, runs and uninstalls silently"
