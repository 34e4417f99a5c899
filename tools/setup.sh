#!/usr/bin/env bash
# Installs what the project needs from Debian's packages, builds both plug-ins
# in Release and installs them into ~/.vst3 and ~/.vst.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZV_BUILD_DIR:-$here/build}"

"$here/tools/install-deps.sh"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target ZorvanVeltrane_VST3 ZorvanVeltrane_VST

artefacts="$build/plugin/ZorvanVeltrane_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
rm -rf "$HOME/.vst3/ZorvanVeltrane.vst3"
cp -r "$artefacts/VST3/ZorvanVeltrane.vst3" "$HOME/.vst3/"
cp "$artefacts/VST/libZorvanVeltrane.so" "$HOME/.vst/ZorvanVeltrane.so"
echo "Installed VST3: $HOME/.vst3/ZorvanVeltrane.vst3"
echo "Installed VST2: $HOME/.vst/ZorvanVeltrane.so"
