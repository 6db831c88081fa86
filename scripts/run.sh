#!/usr/bin/env bash
# Installs what is missing, builds, and runs the bundled cartridge.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/src/frontend/kestrel build/demo/kestrel-demo.nes
fi
# No display: run the demo without a window and keep its last frame as a picture.
build/src/headless/kestrel-run build/demo/kestrel-demo.nes --frames 600 --screenshot build/kestrel-demo.png
echo "No display found: the demo ran without a window; its last frame is build/kestrel-demo.png"
