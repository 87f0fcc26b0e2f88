#!/usr/bin/env bash
# Builds everything and runs the whole test suite against a real local server (a private MariaDB on
# 127.0.0.1), which it starts first and always stops afterwards.
#
# The suite runs twice: in the ordinary build ($BUILD_DIR, default build/) and in the memory check
# build ($SANITIZE_BUILD_DIR, default the ordinary one's name with "-sanitize"), made with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report there fails the run. Both runs share
# the servers started once. Arguments go to both ctest runs (e.g. -R Name, or -L unit for the tests with
# no MariaDB, no FTP server and no window, -L mariadb for those that need the MariaDB, -L widgets for every
# test of the programs that build windows, -L ftp for every test of the programs whose tests use an FTP
# server, none of which is unit; a test may carry more than one label; see cmake/AddUnitTest.cmake).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
sanitize_build="${SANITIZE_BUILD_DIR:-$build-sanitize}"

bash "$root/scripts/install.sh"
# Layers, widgets, build files and format: a breach fails the run before anything is built.
python3 "$root/scripts/check-structure.py"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEM_TAVELIN_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cmake -S "$root" -B "$sanitize_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEM_TAVELIN_SANITIZE=ON -DEM_TAVELIN_WERROR=ON \
  -DEM_TAVELIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$sanitize_build" -j "$(nproc)"

# shellcheck source=servers.sh
source "$root/scripts/servers.sh"
trap servers_stop EXIT
servers_start "$build/servers"

echo "test: the suite"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@")
echo "test: the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
# The programs the tests start get the memory check's options too (see tests/support/TestMain.cpp).
(cd "$sanitize_build" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0" ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@")
