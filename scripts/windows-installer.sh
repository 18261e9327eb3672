#!/usr/bin/env bash
# Packs the cross-built Windows program, its chat library and the operator's
# servers.ini into the player's setup, <build dir>/LumioVeyra-setup.exe,
# with NSIS (res/installer/lumioveyra.nsi). The operator renames a copy per
# player (12345_678.exe): the name is the player's account.
#
#   scripts/windows-installer.sh [--allow-loopback] SERVERS_INI [BUILD_DIR]
#
# SERVERS_INI says where the operator's servers are (see README.md); it is
# checked first, and an address on the player's own computer is refused
# unless --allow-loopback says this is a local test build. BUILD_DIR
# (default: build-win) holds LumioVeyra.exe and ChatDesk_gm.dll.
set -euo pipefail

default_build=build-win
source "$(dirname "${BASH_SOURCE[0]}")/installer-args.sh"

command -v makensis >/dev/null || { echo "makensis is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
for file in LumioVeyra.exe ChatDesk_gm.dll; do
  [ -f "$build/$file" ] || { echo "$build/$file is missing: build build-win first (scripts/windows.sh)" >&2; exit 1; }
done

# makensis takes paths relative to the script's folder, so every input goes
# in as an absolute path.
setup=$build/LumioVeyra-setup.exe
makensis -V2 -DEXE="$build/LumioVeyra.exe" -DCHAT_DLL="$build/ChatDesk_gm.dll" -DICON="$repo/res/icon148.ico" \
  -DSERVERS_INI="$(cd "$(dirname "$servers")" && pwd)/$(basename "$servers")" -DOUTFILE="$setup" \
  "$repo/res/installer/lumioveyra.nsi" >&2
echo "$setup"
