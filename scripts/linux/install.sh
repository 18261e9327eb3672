#!/bin/sh
# The installer packed into LumioVeyra.run: installs the client for the
# current user, without root, under the XDG data folder.
#
#   ./12345_678.run [-- --autostart]   install; with --autostart also start
#                                      hidden at login
#   ./12345_678.run -- --uninstall     remove everything installed here
#
# The archive's own file name is the account: the operator renames the
# archive per player, and the program settles uid and filename from it on
# its first start. A browser's mark of a second download, " (1)" before the
# extension, is no part of the name. An archive still named LumioVeyra.run
# is an upgrade and leaves the account in static.ini alone.
#
# Plain sh with awk, sed, tr and iconv only: a player's machine need not
# have more.
set -eu

APP=lumioveyra
UNRENAMED=LumioVeyra.run
DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
CONFIG_HOME=${XDG_CONFIG_HOME:-$HOME/.config}
# Not $DATA_HOME/lumioveyra: that folder is the program's own web data.
DEST=$DATA_HOME/lumioveyra-client
DESKTOP_FILE=$DATA_HOME/applications/$APP.desktop
AUTOSTART_FILE=$CONFIG_HOME/autostart/$APP.desktop

# Where this script runs from: the archive's extraction folder, or the
# installed folder when it runs as uninstall.sh.
HERE=$(cd "$(dirname "$0")" && pwd)

say() { printf '%s\n' "$*"; }
fail() { printf 'LumioVeyra: %s\n' "$*" >&2; exit 1; }

# What the installer puts into $DEST, and static.ini, which the program
# settles there. Nothing else in the folder is the installer's to remove.
INSTALLED_FILES="$APP ChatDesk_gm.so $APP.png servers.ini uninstall.sh static.ini"

uninstall() {
  rm -f "$DESKTOP_FILE" "$AUTOSTART_FILE"
  for file in $INSTALLED_FILES; do
    # A .new is an install cut short; static.ini.tmp<pid> a write of the program's.
    rm -f "$DEST/$file" "$DEST/$file.new"
  done
  rm -f "$DEST"/static.ini.tmp*
  rmdir "$DEST" 2>/dev/null || true
  # The two entry folders go too when nothing else is in them.
  rmdir "$(dirname "$DESKTOP_FILE")" "$(dirname "$AUTOSTART_FILE")" 2>/dev/null || true
  say "LumioVeyra removed."
}

# The Debian package that provides a library the program needs.
package_of() {
  case $1 in
    libgtk-3.so.0) echo libgtk-3-0 ;;
    libgdk-3.so.0) echo libgtk-3-0 ;;
    libwebkit2gtk-4.1.so.0) echo libwebkit2gtk-4.1-0 ;;
    libjavascriptcoregtk-4.1.so.0) echo libjavascriptcoregtk-4.1-0 ;;
    libkeybinder-3.0.so.0) echo libkeybinder-3.0-0 ;;
    libpng16.so.16) echo libpng16-16 ;;
    libsoup-3.0.so.0) echo libsoup-3.0-0 ;;
    *) echo "" ;;
  esac
}

# Checks the program's libraries (ldd) before anything is written. Tests
# point LUMIOVEYRA_LDD at a stand-in that reports libraries as missing;
# players never set it.
check_libraries() {
  ldd_cmd=${LUMIOVEYRA_LDD:-ldd}
  missing=$("$ldd_cmd" "$HERE/$APP" 2>/dev/null | awk '/=> *not found/ { print $1 }') || true
  [ -n "$(printf '%s' "$missing" | tr -d ' \n')" ] || return 0

  packages=""
  unknown=""
  for soname in $missing; do
    package=$(package_of "$soname")
    if [ -z "$package" ]; then
      unknown="$unknown $soname"
    else
      case " $packages " in *" $package "*) ;; *) packages="$packages $package" ;; esac
    fi
  done
  {
    # shellcheck disable=SC2086  # one soname a word
    say "LumioVeyra needs libraries that this system lacks:$(printf ' %s' $missing)"
    if [ -n "$packages" ]; then
      say "Install them with:"
      say "  sudo apt-get install -y${packages}"
    fi
    [ -z "$unknown" ] || say "No known package for:$unknown"
    say "then run this installer again. Nothing was installed."
  } >&2
  exit 2
}

# The account in an archive's file name: the name with a browser's
# duplicate-download mark (" (1)", "(1)", " (23)") before its extension
# taken out, so that the second download of 12345_678.run is 12345_678.run.
account_of() {
  printf '%s' "$1" | LC_ALL=C sed -E 's/^(.*[^ ]) ?\([0-9]+\)(\.[^.]*)?$/\1\2/'
}

# A control character in the name would end its line in static.ini and
# write keys of its own: such a name is refused before anything is written.
refuse_control_characters() {
  bytes=$(printf '%s' "$1" | wc -c)
  if [ "$(printf '%s' "$1" | LC_ALL=C tr -d '\001-\037' | wc -c)" -ne "$bytes" ]; then
    fail "the installer's file name holds a control character (a line break or tab, say); rename it to the account, such as 12345_678.run. Nothing was installed."
  fi
}

# The name as the program reads static.ini: in GBK.
gbk_of() {
  printf '%s' "$1" | iconv -f UTF-8 -t GBK 2>/dev/null ||
    fail "the installer's file name has characters that cannot be written in GBK; rename it to the account, such as 12345_678.run. Nothing was installed."
}

# Sets [vy] filename to $1 (GBK bytes) and drops "start", so that the
# program settles uid and filename anew on its next start; every other line
# stays as it was, line ends included. Keys compare without case, as the
# program reads them. The name reaches awk through the environment, which
# keeps it literal (awk -v would turn its backslashes into escapes), and
# awk runs on bytes.
set_account() {
  ini=$DEST/static.ini
  if [ ! -f "$ini" ]; then
    printf '[vy]\r\nfilename=%s\r\n' "$1" > "$ini"
    return
  fi
  LV_FILENAME=$1 LC_ALL=C awk '
    function key(line) { sub(/\r$/, "", line); sub(/=.*/, "", line); gsub(/[ \t]/, "", line); return tolower(line) }
    BEGIN { name = ENVIRON["LV_FILENAME"] }
    {
      bare = $0; sub(/\r$/, "", bare)
      trimmed = bare; gsub(/^[ \t]+|[ \t]+$/, "", trimmed)
      if (trimmed ~ /^\[.*\]$/) {
        section = tolower(substr(trimmed, 2, length(trimmed) - 2)); gsub(/^[ \t]+|[ \t]+$/, "", section)
        print
        if (section == "vy" && !done) { printf "filename=%s\r\n", name; done = 1 }
        next
      }
      if (section == "vy" && (key($0) == "start" || key($0) == "filename")) next
      print
    }
    END { if (!done) printf "[vy]\r\nfilename=%s\r\n", name }
  ' "$ini" > "$ini.new"
  mv -f "$ini.new" "$ini"
}

# An Exec value: quoted when the path holds characters the desktop entry
# format would otherwise split or expand.
exec_value() {
  case $1 in
    *[[:space:]\"\'\`\$\\\;\&\|\<\>\(\)\*\?\#\~=]*)
      printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"`$]/\\&/g')" ;;
    *) printf '%s' "$1" ;;
  esac
}

# Copies over a program that may be running: the new file goes in beside it
# and takes its name in one step.
put() {
  cp "$1" "$2.new"
  chmod "$3" "$2.new"
  mv -f "$2.new" "$2"
}

install_client() {
  autostart=$1

  # The archive's file name: makeself exports the archive's path as
  # MS_BUNDLE to the script it runs (the archive is made with --export-conf).
  # Cut by expansion, not basename: a command substitution would drop a
  # trailing line break, and basename takes a leading "-" for an option.
  bundle=${MS_BUNDLE:-$UNRENAMED}
  name=${bundle##*/}
  refuse_control_characters "$name"
  account=$(account_of "$name")
  if [ "$account" != "$UNRENAMED" ]; then
    ini_text=$(gbk_of "$account") || exit 1
  fi
  check_libraries

  mkdir -p "$DEST" "$(dirname "$DESKTOP_FILE")"
  put "$HERE/$APP" "$DEST/$APP" 755
  put "$HERE/ChatDesk_gm.so" "$DEST/ChatDesk_gm.so" 755
  put "$HERE/$APP.png" "$DEST/$APP.png" 644
  # The operator's addresses: an upgrade brings the operator's current ones.
  put "$HERE/servers.ini" "$DEST/servers.ini" 644
  put "$HERE/install.sh" "$DEST/uninstall.sh" 755

  if [ "$account" != "$UNRENAMED" ]; then
    set_account "$ini_text"
  fi

  exe=$(exec_value "$DEST/$APP")
  cat > "$DESKTOP_FILE.new" <<EOF
[Desktop Entry]
Type=Application
Name=LumioVeyra
Exec=$exe
Icon=$DEST/$APP.png
Terminal=false
Categories=Game;
EOF
  mv -f "$DESKTOP_FILE.new" "$DESKTOP_FILE"

  if [ "$autostart" = yes ]; then
    mkdir -p "$(dirname "$AUTOSTART_FILE")"
    cat > "$AUTOSTART_FILE.new" <<EOF
[Desktop Entry]
Type=Application
Name=LumioVeyra
Exec=$exe -hh
Icon=$DEST/$APP.png
Terminal=false
X-GNOME-Autostart-enabled=true
EOF
    mv -f "$AUTOSTART_FILE.new" "$AUTOSTART_FILE"
  fi
  say "LumioVeyra installed in $DEST"
}

# Installed as uninstall.sh, this script does nothing but remove.
if [ "$(basename "$0")" = uninstall.sh ]; then
  uninstall
  exit 0
fi

autostart=no
action=install
for arg in "$@"; do
  case $arg in
    --autostart) autostart=yes ;;
    --uninstall) action=uninstall ;;
    *) fail "unknown option: $arg (known: --autostart, --uninstall)" ;;
  esac
done

if [ "$action" = uninstall ]; then
  uninstall
else
  install_client "$autostart"
fi
