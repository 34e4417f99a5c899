# Shared settings of the Windows scripts; sourced, not run.
#   ZV_WIN_CACHE   caches kept between runs (default ~/.cache/zv-windows):
#                  prefix/ static libjpeg and libpng, wine/ the Wine prefix
#   ZV_WIN_BUILD   build tree of the cross build (default <repo>/build-win)
#   ZV_JOBS        parallel compile jobs (default 4, never more than nproc)

zv_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
zv_windows=$zv_root/tools/windows
zv_cache=${ZV_WIN_CACHE:-$HOME/.cache/zv-windows}
zv_build=${ZV_WIN_BUILD:-$zv_root/build-win}
zv_jobs=${ZV_JOBS:-4}
(( zv_jobs > $(nproc) )) && zv_jobs=$(nproc)
zv_toolchain=$zv_windows/mingw-w64-x86_64.cmake
zv_juce_dir=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
export ZV_WIN_DEPS_PREFIX=$zv_cache/prefix

# Wine: a private 64-bit prefix in the cache, quiet, and no prompts to
# install Mono or Gecko.
export WINEPREFIX=$zv_cache/wine
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
zv_wine=/usr/lib/wine/wine64
zv_wineserver=/usr/lib/wine/wineserver

# The user's %APPDATA% inside the Wine prefix, as a Linux path. Wine names the
# profile after the Unix user; take the one profile that is not Public.
zv_wine_appdata() {
  local roaming
  for roaming in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming; do
    [[ $roaming == */users/Public/* ]] && continue
    echo "$roaming"
    return
  done
  echo "$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming"
}

# Creates the Wine prefix once; later runs reuse it.
zv_wine_prefix() {
  if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "wine: creating the prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$zv_wine" wineboot --init >"$zv_cache/wineboot.log" 2>&1 || true
    "$zv_wineserver" -w
  fi
  test -f "$WINEPREFIX/system.reg"
}

# A Linux path as Wine's Z: drive sees it.
zv_winpath() {
  local p
  p=$(realpath -m "$1")
  echo "Z:${p//\//\\}"
}

# Runs a Windows program, at most $ZV_WINE_TIMEOUT seconds (default 120).
zv_wine_run() {
  timeout "${ZV_WINE_TIMEOUT:-120}" "$zv_wine" "$@"
}
