#!/usr/bin/env bash
# The Windows program: cross-builds build-win/LumioVeyra.exe with mingw-w64,
# checks that it is one self-contained file that needs only DLLs of Windows
# itself, packs it with its chat library and the demo's servers.ini into the
# per-user setup build-win/LumioVeyra-setup.exe (NSIS), runs the Windows tests
# (build-win/tests/win32/lv_win32_tests.exe) under Wine and smoke-tests the
# program there on a virtual desktop (the launcher's screenshot lands in
# artifacts/wine-launcher.png), then installs, upgrades and uninstalls it with
# its setup. Needs the packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every skin image is a resource of the program.
for png in res/skins/*.png; do
  grep -qF "\"skins/$(basename "$png")\"" res/lumioveyra.rc || { echo "res/lumioveyra.rc lacks $png" >&2; exit 1; }
done

cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-win -j"$(nproc)"
exe=build-win/LumioVeyra.exe
echo "$exe: $(stat -c %s "$exe") bytes"

# Wine's own DLLs (lower-case file names) stand in for the system's: an
# import that Wine does not provide (a compiler runtime DLL, say) would be
# missing on a clean Windows.
# The same holds for the demo's chat library beside it, whose four exports
# must carry their plain names for the program to find them.
system_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
chat=build-win/ChatDesk_gm.dll
for file in "$exe" "$chat"; do
  for dll in $(i686-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [ -e "$system_dlls/${dll,,}" ] || { echo "$file imports $dll, which Windows does not provide" >&2; exit 1; }
  done
done
exports=$(i686-w64-mingw32-objdump -p "$chat")
for name in init ongetlok setacc setlnk; do
  # grep -q would end the pipe early, and pipefail would count objdump's SIGPIPE as a failure.
  grep -qE "\] $name\$" <<<"$exports" || { echo "$chat does not export $name" >&2; exit 1; }
done

# The player's setup, with the demo operator site's servers.ini: a build
# for this computer, hence --allow-loopback. The installer test builds its
# own with the address of its own site.
setup=$(bash scripts/windows-installer.sh --allow-loopback demo/servers.ini build-win)
echo "$setup: $(stat -c %s "$setup") bytes"

# The tests run in a Wine prefix of their own, as on a Chinese Windows (code
# page 936), with nothing between them and 127.0.0.1. The HTTP test server
# runs on the Linux side until its standard input, fd 3 here, closes.
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installers
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
trap 'exec 3>&-; wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
exec 3> >(exec /usr/bin/python3 tests/support/http_fixture_server.py "$scratch/ports")
for _ in $(seq 300); do [ -s "$scratch/ports" ] && break; sleep 0.2; done
# The prefix is made on the display the tests use: Wine's desktop keeps the
# display it started with. Wine reports a server that stays silent past the
# receive time-out as a dropped connection (12030) where Windows reports the
# time-out (12002), so that one case is left out here.
LV_HTTP_FIXTURE_PORTS="$(cat "$scratch/ports")" xvfb-run -a env LC_ALL=zh_CN.UTF-8 sh -c \
  'wineboot -i >/dev/null 2>&1 &&
   timeout 1800 wine build-win/tests/win32/lv_win32_tests.exe --gtest_filter=-HttpClientTest.SilentServerTimesOut'

mkdir -p artifacts
/usr/bin/python3 tests/wine/smoke_test.py "$exe" "$(pwd)"
/usr/bin/python3 tests/wine/browser_pane_test.py "$exe" "$(pwd)"
# The setup as a player meets it: install, first start, upgrade, uninstall.
/usr/bin/python3 tests/wine/installer_test.py build-win "$(pwd)"
