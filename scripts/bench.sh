#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them:
#   bash scripts/bench.sh [rows]             every benchmark (rows: of the recordset benchmark)
#   bash scripts/bench.sh sqltext [budget]   how the SQL text work grows with size (no servers needed)
#   bash scripts/bench.sh recordset [rows]   the database layer against the private MariaDB and its client
#   bash scripts/bench.sh upload [articles]  a full web shop upload of the sample ERP (20,000 articles) against
#                                            the mariadb client loading the same rows, and one INSERT per row
#   bash scripts/bench.sh publication [--runs N] [--window] [--autocommit] [--rtt-ms MS] [--no-library]
#                                     [articles...]
#                                            the built EM_Tavelin publishing the sample ERP unattended (2,000,
#                                            20,000 and 100,000 articles; 3 rounds), timed by phase from its trace,
#                                            with its peak RSS; in each round, right beside each run, the mariadb
#                                            client loading the same web rows, LOAD DATA LOCAL INFILE of them (the
#                                            client sends the rows), the server's own LOAD DATA INFILE of them (the
#                                            server reads them from its disk: the floor) and libcurl sending the
#                                            same files over one connection (--window: also the publication from
#                                            the window, on an Xvfb display of its own, PUBLICAR pressed with
#                                            xdotool; --autocommit: also one autocommit INSERT per row, the disk's
#                                            syncs; --rtt-ms: the FTP server MS ms of round trip away from the
#                                            program and from libcurl, behind a delayed link in a network namespace,
#                                            needs root); then the same publication driven from the libraries
#                                            (bench_publication, on loopback) as a second table (not with
#                                            --no-library)
#   bash scripts/bench.sh ftp [files] [rounds]  the FTP job runner's list uploads (1,000 thumbnails) against
#                                            libcurl sending the same files over one connection, plainly and with
#                                            the runner's hidden names and renames (bench_curl_peer)
#   bash scripts/bench.sh thumbnails [photos] [width] [height]  the thumbnail maker (500 photos of 1024x768)
#                                            against a plain QImage loop and ImageMagick's convert
# The benchmarks that need a server start the private servers and stop them again. The build is optimised
# and of its own (build-bench, or BENCH_BUILD_DIR), with BENCH_JOBS parallel jobs (all cores unless told).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD_DIR:-$root/build-bench}"
which="all"
if [ $# -gt 0 ] && { [ "$1" = sqltext ] || [ "$1" = recordset ] || [ "$1" = upload ] || [ "$1" = ftp ] ||
  [ "$1" = thumbnails ] || [ "$1" = publication ]; }; then
  which="$1"
  shift
fi

bash "$root/scripts/install.sh"
# ImageMagick is the thumbnail benchmark's reference; the program itself does not need it.
if ! dpkg-query -W -f='${Status}' imagemagick 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends imagemagick
fi
# xdotool presses the window's keys in the publication benchmark's window runs; the program does not need it.
if [ "$which" = publication ] && [[ " $* " == *" --window "* ]] &&
  ! dpkg-query -W -f='${Status}' xdotool 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends xdotool
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEM_TAVELIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" --target bench_recordset bench_sql_text bench_upload bench_ftp \
  bench_curl_peer bench_delay_link bench_thumbnails bench_publication EM_Tavelin sample_erp

if [ "$which" = sqltext ]; then
  "$build/bench/bench_sql_text" "$@"
elif [ "$which" = all ]; then
  "$build/bench/bench_sql_text"
fi
if [ "$which" = thumbnails ]; then
  "$build/bench/bench_thumbnails" "$@"
  exit 0
elif [ "$which" = all ]; then
  "$build/bench/bench_thumbnails"
fi
if [ "$which" != sqltext ]; then
  # shellcheck source=servers.sh
  source "$root/scripts/servers.sh"
  trap servers_stop EXIT
  servers_start "$build/servers"
  if [ "$which" = recordset ] || [ "$which" = all ]; then
    "$build/bench/bench_recordset" "$@"
  fi
  if [ "$which" = upload ]; then
    "$build/bench/bench_upload" "$@"
  elif [ "$which" = all ]; then
    "$build/bench/bench_upload"
  fi
  if [ "$which" = publication ]; then
    python3 "$root/scripts/bench-publication.py" --build "$build" --work "$build/bench-publication" "$@"
  elif [ "$which" = all ]; then
    python3 "$root/scripts/bench-publication.py" --build "$build" --work "$build/bench-publication" 20000
  fi
  if [ "$which" = ftp ]; then
    "$build/bench/bench_ftp" "$@"
  elif [ "$which" = all ]; then
    "$build/bench/bench_ftp"
  fi
fi
