#!/usr/bin/env bash
# Installs what is missing, builds, and runs the bundled cartridge.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
build/src/headless/kestrel-run build/tests/carts/cpu_checks.nes --frames 600 --hash
