#!/usr/bin/env bash
# Builds the benchmarks (optimised), starts the private servers, runs them and stops the servers again.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD_DIR:-$root/build-bench}"

bash "$root/scripts/install.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEM_TAVELIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_recordset

# shellcheck source=servers.sh
source "$root/scripts/servers.sh"
trap servers_stop EXIT
servers_start "$build/servers"

"$build/bench/bench_recordset" "$@"
