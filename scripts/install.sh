#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run, and registers the
# ODBC driver names the program uses. Safe to run again: it does nothing when all is in place.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6 libgl-dev
  qt6-translations-l10n  # Qt's own dialogs (input boxes, file dialogs) in Spanish
  libxcb1-dev  # the start tries the X display before Qt would abort on it
  libgtest-dev libgmock-dev googletest
  libsodium-dev libcurl4-openssl-dev libsqlite3-dev sqlite3
  unixodbc unixodbc-dev odbcinst tdsodbc odbc-mariadb
  mariadb-server mariadb-client
  vsftpd xauth xvfb x11-utils imagemagick  # x11-utils, imagemagick: the window test finds and grabs the window
  openbox xdotool  # a window manager, and clicks, for the window test of a box that opens behind another program
  xdg-utils
  python3 openssl  # the tests' HTTP fake and its test CA
  clang-format     # the format check of scripts/check-structure.py
  python3-pyftpdlib curl  # the private FTP server; the FTP benchmark's reference client
  cron util-linux  # the scheduled publication: crontab, and flock for one run at a time
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
  # Services must not start on their own: the tests start private instances.
  policy_created=0
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
    $SUDO chmod +x /usr/sbin/policy-rc.d
    policy_created=1
  fi
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
  if [ "$policy_created" -eq 1 ]; then $SUDO rm -f /usr/sbin/policy-rc.d; fi
fi

# ODBC driver names: the web shop's driver keeps the name the program asks for.
register_driver() {
  local name="$1" lib="$2"
  if [ -z "$lib" ] || [ ! -e "$lib" ]; then
    echo "install: ODBC library for '$name' not found" >&2
    return 1
  fi
  if ! odbcinst -q -d -n "$name" >/dev/null 2>&1; then
    local tmp
    tmp=$(mktemp)
    printf '[%s]\nDescription=%s\nDriver=%s\nSetup=%s\nUsageCount=1\n' "$name" "$name" "$lib" "$lib" >"$tmp"
    $SUDO odbcinst -i -d -f "$tmp" >/dev/null
    rm -f "$tmp"
    echo "install: registered ODBC driver '$name' -> $lib"
  fi
}
find_lib() { find /usr/lib -name "$1" 2>/dev/null | head -n 1; }
register_driver "MySQL ODBC 3.51 Driver" "$(find_lib libmaodbc.so)"
register_driver "FreeTDS" "$(find_lib libtdsodbc.so)"
echo "install: all set"
