#!/usr/bin/env bash
# Installs the Debian packages the Windows cross build and its Wine checks need.
# Idempotent: does nothing when everything is already there. Needs root.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix   # JUCE needs the posix threading model
  gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64    # objdump, windres
  libz-mingw-w64-dev           # zlib for the Windows side
  wine64                       # runs the checks
  xvfb xauth                   # a display for the editor check
  dpkg-dev                     # apt-get source unpacks with dpkg-source
  cmake ninja-build ccache
  juce-modules-source fst-dev  # the same JUCE and VST2 interface as the Linux build
  xz-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
