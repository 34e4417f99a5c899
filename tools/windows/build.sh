#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-ins (VST3 and VST2) and the Windows test
# host into build-win, installing packages and building the static image
# libraries first if needed. Prints where the deliverables are.
#   tools/windows/build.sh [extra cmake targets...]
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$zv_windows/setup.sh"
"$zv_windows/build-deps.sh"

# Configure once; a changed toolchain file needs a fresh tree.
if [[ ! -f $zv_build/build.ninja || $zv_toolchain -nt $zv_build/CMakeCache.txt ]]; then
  rm -rf "$zv_build"
  cmake -S "$zv_root" -B "$zv_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$zv_toolchain" \
    -DJUCE_DIR="$zv_juce_dir" \
    -DZV_WIN_DEPS_PREFIX="$ZV_WIN_DEPS_PREFIX" \
    -DCMAKE_BUILD_TYPE=Release \
    -DZV_TESTS=OFF -DZV_BENCH=OFF
fi

targets=(ZorvanVeltrane_VST3 ZorvanVeltrane_VST zv_testhost "$@")
cmake --build "$zv_build" -j"$zv_jobs" --target "${targets[@]}"

artefacts=$zv_build/plugin/ZorvanVeltrane_artefacts/Release
echo "VST3: $artefacts/VST3/ZorvanVeltrane.vst3"
echo "VST2: $artefacts/VST/ZorvanVeltrane.dll"
