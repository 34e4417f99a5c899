#!/usr/bin/env bash
# Proves the cross toolchain on its own, without the plug-in: builds the small
# JUCE console program in tests/windows/juce-smoke (juce_core, juce_graphics
# with libpng and libjpeg, juce_audio_processors) and runs it under Wine.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$zv_windows/setup.sh"
"$zv_windows/build-deps.sh"

smoke_build=$zv_build/windows-smoke
if [[ ! -f $smoke_build/build.ninja ]]; then
  cmake -S "$zv_root/tests/windows/juce-smoke" -B "$smoke_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$zv_toolchain" -DJUCE_DIR="$zv_juce_dir" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
fi
cmake --build "$smoke_build" -j"$zv_jobs"

zv_wine_prefix
zv_wine_run "$smoke_build/zv_windows_smoke_artefacts/Release/zv_windows_smoke.exe" | tr -d '\r'
