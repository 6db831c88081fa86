#!/usr/bin/env bash
# Installs the Debian packages Kestrel builds and tests with, skipping those already present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  cc65
  libgtest-dev libbenchmark-dev
  libpng-dev libcli11-dev
  qt6-base-dev libsdl2-dev
  fonts-ipafont-gothic
  xvfb xauth
  valgrind time
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run() { "$@"; }
else
  run() { sudo "$@"; }
fi
export DEBIAN_FRONTEND=noninteractive
run apt-get update -qq
run apt-get install -y -qq --no-install-recommends "${missing[@]}"
