#!/usr/bin/env bash
# One command for CI and developers: cross-builds the Windows x64 plug-ins
# (reusing the caches), builds the DLL probe and the editor check, and checks
# both DLLs under Wine with tests/windows/check-plugins.sh. Exits non-zero on
# any failure. ZV_LINUX_BUILD=<Linux build tree> adds the Linux comparison.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
started=$(date +%s)

"$zv_windows/build.sh"

# The two checking programs of tests/windows, each its own small project.
build_checker() {
  local name=$1 dir=$zv_build/windows-$1
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S "$zv_root/tests/windows/$name" -B "$dir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$zv_toolchain" -DJUCE_DIR="$zv_juce_dir" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_COMPILER_LAUNCHER="$(command -v ccache || true)" >/dev/null
  fi
  cmake --build "$dir" -j"$zv_jobs"
}
build_checker probe
build_checker editor-check
built=$(date +%s)

zv_wine_prefix
status=0
ZV_WIN_SNAPSHOTS=$zv_build/windows-snapshots \
"$zv_root/tests/windows/check-plugins.sh" \
  "$zv_build/plugin/ZorvanVeltrane_artefacts/Release" \
  "$zv_build/tools/testhost/zv_testhost_artefacts/Release/zv_testhost.exe" \
  "$zv_build/windows-probe/zv_dllprobe.exe" \
  "$zv_build/windows-editor-check/zv_editorcheck_artefacts/Release/zv_editorcheck.exe" || status=$?

# Leave no Wine server of ours behind.
"$zv_wineserver" -k 2>/dev/null || true

echo "windows: build $((built - started)) s, Wine checks $(($(date +%s) - built)) s"
exit "$status"
