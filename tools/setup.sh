#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, builds both plug-ins
# in Release and installs them into ~/.vst3 and ~/.vst.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZV_BUILD_DIR:-$here/build}"

packages=(
  build-essential cmake pkg-config ccache
  juce-modules-source fst-dev libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libasound2-dev libgl-dev libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
  xvfb xauth openbox sox valgrind fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc)"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs" --target ZorvanVeltrane_VST3 ZorvanVeltrane_VST

artefacts="$build/plugin/ZorvanVeltrane_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/ZorvanVeltrane.vst3"
cp -r "$artefacts/VST3/ZorvanVeltrane.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/libZorvanVeltrane.so" "$HOME/.vst/ZorvanVeltrane.so"
echo "Installed VST3: $HOME/.vst3/ZorvanVeltrane.vst3"
echo "Installed VST2: $HOME/.vst/ZorvanVeltrane.so"
