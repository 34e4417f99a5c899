#!/usr/bin/env bash
# One command for CI and developers: cross-builds the Windows x64 plug-ins
# (reusing the caches), builds the DLL probe, and checks both DLLs under Wine
# with tests/windows/check-plugins.sh. Exits non-zero on any failure.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
started=$(date +%s)

"$zv_windows/build.sh"

probe_build=$zv_build/windows-probe
if [[ ! -f $probe_build/build.ninja ]]; then
  cmake -S "$zv_root/tests/windows/probe" -B "$probe_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$zv_toolchain" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$probe_build" -j"$zv_jobs"
built=$(date +%s)

zv_wine_prefix
status=0
"$zv_root/tests/windows/check-plugins.sh" \
  "$zv_build/plugin/ZorvanVeltrane_artefacts/Release" \
  "$zv_build/tools/testhost/zv_testhost_artefacts/Release/zv_testhost.exe" \
  "$probe_build/zv_dllprobe.exe" || status=$?

# Leave no Wine server of ours behind.
"$zv_wineserver" -k 2>/dev/null || true

echo "windows: build $((built - started)) s, Wine checks $(($(date +%s) - built)) s"
exit "$status"
