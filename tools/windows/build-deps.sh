#!/usr/bin/env bash
# Builds static 64-bit Windows libjpeg and libpng from Debian's own source
# packages, for the cross build (Debian's JUCE takes both from the system),
# and pugixml, which the plug-in links for reading XML from outside.
#
# Output: $ZV_WIN_CACHE/prefix/{include,lib} (default ~/.cache/zv-windows).
# A stamp file records the recipe and the source versions; a second run with
# the same stamp does nothing. Force a rebuild with --force.
#
# The deb-src entry, apt's lists and the downloads stay inside the cache: the
# machine's apt configuration is not touched.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${ZV_WIN_CACHE:-$HOME/.cache/zv-windows}
prefix=$cache/prefix
jobs=${ZV_JOBS:-4}
recipe=5   # bump when this script changes what it builds
force=0
[[ ${1:-} == --force ]] && force=1

triple=x86_64-w64-mingw32
stamp=$prefix/.zv-deps-stamp
if ((!force)) && [[ -f $stamp ]] && grep -qx "recipe=$recipe" "$stamp" \
   && [[ -f $prefix/lib/libpng16.a && -f $prefix/lib/libjpeg.a && -f $prefix/lib/libpugixml.a ]]; then
  echo "build-deps: cached in $prefix ($(paste -sd' ' "$stamp"))"
  exit 0
fi

"$here/setup.sh"

src=$cache/src
aptdir=$cache/apt
rm -rf "$src" "$prefix"
mkdir -p "$src" "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$prefix"

# Debian's source archive for the release this machine runs.
. /etc/os-release
cat > "$aptdir/sources.list" <<EOS
deb-src http://deb.debian.org/debian $VERSION_CODENAME main
deb-src http://deb.debian.org/debian $VERSION_CODENAME-updates main
deb-src http://deb.debian.org/debian-security $VERSION_CODENAME-security main
EOS
apt_opts=(-o Dir::Etc::sourcelist="$aptdir/sources.list" -o Dir::Etc::sourceparts=-
          -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache"
          -o APT::Sandbox::User=root -qq)
apt-get "${apt_opts[@]}" update

# Newest version first; a mirror may list a version whose files it lacks, so
# fall back to the next one.
fetch_source() {
  local pkg=$1 v
  for v in $(apt-cache "${apt_opts[@]}" showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
    if (cd "$src" && apt-get "${apt_opts[@]}" source "$pkg=$v" >"$src/$pkg.log" 2>&1); then
      echo "$pkg=$v"
      return 0
    fi
    echo "build-deps: $pkg $v could not be fetched, trying an older one" >&2
  done
  echo "build-deps: no source for $pkg (see $src/$pkg.log)" >&2
  return 1
}
jpeg_version=$(fetch_source libjpeg-turbo)
png_version=$(fetch_source libpng1.6)
pugixml_version=$(fetch_source pugixml)

toolchain_args=(
  -G Ninja
  -DCMAKE_SYSTEM_NAME=Windows
  -DCMAKE_SYSTEM_PROCESSOR=x86_64
  -DCMAKE_C_COMPILER=$triple-gcc-posix -Wno-dev
  -DCMAKE_RC_COMPILER=$triple-windres
  -DCMAKE_FIND_ROOT_PATH="/usr/$triple;$prefix"
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix"
)

# libjpeg-turbo: the plain C library only (no SIMD: that would need nasm, and
# JPEG decoding is not on any hot path of ours).
jpeg_dir=$(find "$src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
cmake -S "$jpeg_dir" -B "$src/build-jpeg" "${toolchain_args[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_JAVA=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON >"$src/jpeg-configure.log"
cmake --build "$src/build-jpeg" -j"$jobs" >"$src/jpeg-build.log"
cmake --install "$src/build-jpeg" >"$src/jpeg-install.log"
# JUCE defines JPEG_INTERNALS, so jpeglib.h wants jpegint.h; Debian's
# libjpeg62-turbo-dev installs it too.
cp "$jpeg_dir/jpegint.h" "$prefix/include/"

# The Windows jconfig.h declares 'boolean' only when rpcndr.h was not read
# first. JUCE includes jpeglib.h inside a namespace after <windows.h> and then
# names jpeglibNamespace::boolean, which then does not exist. Declaring it
# always is safe: both are unsigned char, and a repeated typedef of the same
# type is legal in C11 and C++.
jconfig=$prefix/include/jconfig.h
grep -q '__RPCNDR_H__' "$jconfig"
sed -i -e '/#ifndef __RPCNDR_H__/{N;N;s/#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' "$jconfig"
if grep -q '__RPCNDR_H__' "$jconfig" || ! grep -q '^typedef unsigned char boolean;' "$jconfig"; then
  echo "build-deps: could not fix the boolean typedef in $jconfig" >&2
  exit 1
fi

# libpng, against the mingw zlib from libz-mingw-w64-dev.
png_dir=$(find "$src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
cmake -S "$png_dir" -B "$src/build-png" "${toolchain_args[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_INCLUDE_DIR=/usr/$triple/include -DZLIB_LIBRARY=/usr/$triple/lib/libz.a \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON >"$src/png-configure.log"
cmake --build "$src/build-png" -j"$jobs" >"$src/png-build.log"
cmake --install "$src/build-png" >"$src/png-install.log"

# libpng names its archive libpng16.a on some builds and libpng.a on others.
if [[ ! -f $prefix/lib/libpng16.a && -f $prefix/lib/libpng.a ]]; then
  cp "$prefix/lib/libpng.a" "$prefix/lib/libpng16.a"
fi
test -f "$prefix/lib/libpng16.a"
test -f "$prefix/lib/libjpeg.a"

# pugixml: one C++ file, static.
pugixml_dir=$(find "$src" -maxdepth 1 -type d -name 'pugixml-*' | head -1)
cmake -S "$pugixml_dir" -B "$src/build-pugixml" "${toolchain_args[@]}" \
  -DCMAKE_CXX_COMPILER=$triple-g++-posix -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON >"$src/pugixml-configure.log"
cmake --build "$src/build-pugixml" -j"$jobs" >"$src/pugixml-build.log"
cmake --install "$src/build-pugixml" >"$src/pugixml-install.log"
test -f "$prefix/lib/libpugixml.a"
test -f "$prefix/include/pugixml.hpp"

printf 'recipe=%s\n%s\n%s\n%s\n' "$recipe" "$jpeg_version" "$png_version" "$pugixml_version" >"$stamp"
rm -rf "$src"   # keep only the installed prefix
echo "build-deps: built $jpeg_version $png_version into $prefix"
