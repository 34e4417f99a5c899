#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and benchmark.
# Idempotent: installs only what is missing. Needs root (apt-get).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  juce-modules-source fst-dev libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxtst-dev
  libpugixml-dev libasound2-dev libgl-dev libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
  xvfb xauth x11-utils openbox sox valgrind fonts-dejavu-core
)
if [ "${1:-}" = "--tests" ]; then
  # clang and its runtimes build the fuzz targets (libFuzzer, ASan, UBSan).
  packages+=(ardour clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
