#!/usr/bin/env bash
# Writes the sample ERP: scripts/sample-erp.sh FILE [ARTICLES] [--without-web-store]
#
# FILE is the ERP database, a SQLite file ending in ".sqlite" (the program opens it with the server
# "sqlite:<its folder>" and the database named like the file). KX_ESTADISTICAS.sqlite is written
# beside it, and program-folder files go to $EM_TAVELIN_HOME when set, else to the folder of FILE.
# ARTICLES (default 300) is the number of articles; the other tables grow with it. The same
# arguments always give the same databases. --without-web-store leaves out the web shop's row of
# V_TA_TPV.
#
# The work is done by the sample_erp tool of the build (BUILD_DIR, default build/), built here when
# needed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"

if [ $# -lt 1 ]; then
  echo "usage: $0 FILE.sqlite [ARTICLES] [--without-web-store]" >&2
  exit 2
fi
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target sample_erp >/dev/null
"$build/tools/sample-erp/sample_erp" "$@"
