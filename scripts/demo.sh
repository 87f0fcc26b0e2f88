#!/usr/bin/env bash
# Builds the program and runs one whole publication against the bundled sample ERP and local servers.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"

bash "$root/scripts/install.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target EM_Tavelin sample_erp

# A fresh sample ERP, with its program folder, in a folder of the demo's own.
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/tmp"
EM_TAVELIN_HOME="$demo/home" BUILD_DIR="$build" bash "$root/scripts/sample-erp.sh" "$demo/erp/DEMO.sqlite"

# Started as the scheduled task starts it: unattended, logged in as the database itself.
echo "demo: the catalogue publication is not built yet in this version; the program starts and ends there."
set +e
EM_TAVELIN_HOME="$demo/home" TMPDIR="$demo/tmp" QT_QPA_PLATFORM=offscreen "$build/src/app/EM_Tavelin" \
  "@server=sqlite:$demo/erp; @dbname=DEMO;@usuario=DEMO; @Password=DEMO; @ParametroAdicional=1|AUTOMATICO; orvo@"
status=$?
echo "demo: EM_Tavelin ended with status $status; its log is $demo/tmp/KXERR.LOG"
