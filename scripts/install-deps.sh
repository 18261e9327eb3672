#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the client need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

linux_packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libkeybinder-3.0-dev
  libsoup-3.0-dev libpng-dev libssl-dev
  xvfb xauth openbox xdotool x11-utils imagemagick trayer libxtst-dev
  clang  # the fuzz targets: libFuzzer comes with it
  fonts-noto-cjk fonts-wqy-zenhei
  python3 python3-pil openssl zbar-tools locales
  # A private session bus with stand-ins for a tray watcher and the desktop portal
  dbus-daemon python3-dbus python3-gi gir1.2-glib-2.0 gir1.2-gdkpixbuf-2.0
  weston xwayland  # a Wayland session for the program to start in
  chromium  # the demo pages' own tests run them in a browser engine
  makeself  # the self-installing archive for players (scripts/linux-installer.sh)
)

# The Windows program: the i686 cross toolchain, and Wine with its own
# desktop to smoke-test the executable (Debian's wine32 is an i386 package);
# makensis builds its setup.
windows_packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386
  nsis
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${linux_packages[@]}" "${windows_packages[@]}"

# A Turkish locale, whose case rules differ from English ones: the script
# bridge's name matching is tested under it.
locale -a 2>/dev/null | grep -qi '^tr_TR.utf8$' || $SUDO localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
