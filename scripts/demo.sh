#!/usr/bin/env bash
# Builds the program and runs one whole publication against the bundled sample ERP and local servers.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"

bash "$root/scripts/install.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target EM_Tavelin

echo "demo: the catalogue publication is not built yet in this version; nothing is published."
set +e
QT_QPA_PLATFORM=offscreen "$build/src/app/EM_Tavelin"
echo "demo: EM_Tavelin ended with status $?"
