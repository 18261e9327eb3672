#!/usr/bin/env bash
# Packs the built Linux client and the operator's servers.ini into a
# self-installing archive, <build dir>/LumioVeyra.run, with makeself. The
# operator renames a copy per player (12345_678.run): the name is the
# player's account.
#
#   scripts/linux-installer.sh [--allow-loopback] SERVERS_INI [BUILD_DIR]
#
# SERVERS_INI says where the operator's servers are (see README.md); it is
# checked first, and an address on the player's own computer is refused
# unless --allow-loopback says this is a local test build. BUILD_DIR
# (default: build) holds lumioveyra and ChatDesk_gm.so.
set -euo pipefail

default_build=build
source "$(dirname "${BASH_SOURCE[0]}")/installer-args.sh"

command -v makeself >/dev/null || { echo "makeself is missing: scripts/install-deps.sh installs it" >&2; exit 1; }
for file in lumioveyra ChatDesk_gm.so; do
  [ -f "$build/$file" ] || { echo "$build/$file is missing: build the lumioveyra and chatdesk targets" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$build/lumioveyra" "$build/ChatDesk_gm.so" "$stage/"
cp "$servers" "$stage/servers.ini"
cp "$repo/res/skins/148.png" "$stage/lumioveyra.png"
cp "$repo/scripts/linux/install.sh" "$stage/install.sh"
chmod 755 "$stage/lumioveyra" "$stage/ChatDesk_gm.so" "$stage/install.sh"
chmod 644 "$stage/servers.ini"

# hands the archive's path to install.sh as MS_BUNDLE: the
# account lies in its file name. --nox11: never open a terminal of its own.
rm -f "$build/LumioVeyra.run"
makeself --quiet --nox11 --export-conf "$stage" "$build/LumioVeyra.run" "LumioVeyra" ./install.sh
echo "$build/LumioVeyra.run"
