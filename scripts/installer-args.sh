# The arguments both installer builds take, read into $servers, $build and
# $servers_check: [--allow-loopback] SERVERS_INI [BUILD_DIR]. SERVERS_INI is
# checked here, before anything is built. Sourced by linux-installer.sh and
# windows-installer.sh, which set $default_build first.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
servers_check=()
if [ "${1:-}" = --allow-loopback ]; then
  servers_check+=(--allow-loopback)
  shift
fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 [--allow-loopback] SERVERS_INI [BUILD_DIR]" >&2
  echo "SERVERS_INI: the operator's servers.ini, which every installed client talks to (see README.md," >&2
  echo "\"Installers, for operators\"). --allow-loopback accepts addresses on the player's own computer," >&2
  echo "for local test builds only. BUILD_DIR defaults to $default_build." >&2
  exit 2
fi
servers=$1
/usr/bin/python3 "$repo/scripts/servers_ini.py" "${servers_check[@]}" -- "$servers"
build=$(cd "${2:-$repo/$default_build}" && pwd)
