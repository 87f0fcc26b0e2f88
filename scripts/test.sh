#!/usr/bin/env bash
# Builds everything and runs the whole test suite against real local servers (a private MariaDB
# and an FTP server on 127.0.0.1), which it starts first and always stops afterwards.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"

bash "$root/scripts/install.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"

# shellcheck source=servers.sh
source "$root/scripts/servers.sh"
trap servers_stop EXIT
servers_start "$build/servers"

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
