# Cross toolchain: 64-bit Windows from Debian with mingw-w64.
#
#   cmake -S . -B build-win -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64-x86_64.cmake \
#         -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
#
# JUCE needs the posix threading model (std::mutex, std::thread), so the
# "-posix" compilers are named explicitly: the default alternative of
# x86_64-w64-mingw32-g++ is the win32 model.
#
# Everything is linked statically, so the plug-in DLLs import nothing but
# Windows' own system DLLs. libpng and libjpeg come from
# tools/windows/build-deps.sh (a static prefix, by default
# ~/.cache/zv-windows/prefix); zlib from Debian's libz-mingw-w64-dev, which
# lives in the compiler's own sysroot. tools/windows/build.sh does all of it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${ZV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${ZV_MINGW_TRIPLE}-windres)

# Where the static image libraries live. The environment wins so that
# try_compile projects, which re-read this file without our cache, agree.
if(DEFINED ENV{ZV_WIN_DEPS_PREFIX})
  set(ZV_WIN_DEPS_PREFIX $ENV{ZV_WIN_DEPS_PREFIX})
elseif(NOT ZV_WIN_DEPS_PREFIX)
  set(ZV_WIN_DEPS_PREFIX $ENV{HOME}/.cache/zv-windows/prefix)
endif()
set(ZV_WIN_DEPS_PREFIX ${ZV_WIN_DEPS_PREFIX} CACHE PATH "Prefix of the static mingw libpng and libjpeg")
set(ENV{ZV_WIN_DEPS_PREFIX} ${ZV_WIN_DEPS_PREFIX})

set(CMAKE_FIND_ROOT_PATH /usr/${ZV_MINGW_TRIPLE} ${ZV_WIN_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)   # juceaide and friends are Linux tools
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)    # JUCE's CMake package is the host's

set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES   ${ZV_WIN_DEPS_PREFIX}/include)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ZV_WIN_DEPS_PREFIX}/include)

set(ZV_WIN_STATIC_FLAGS "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "${ZV_WIN_STATIC_FLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZV_WIN_STATIC_FLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZV_WIN_STATIC_FLAGS}")
# Release deliverables ship without symbols (a JUCE plug-in is several times
# larger with them).
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
endforeach()

# -mbig-obj: big translation units (JUCE's module files) overflow the default
# COFF section limit in debug builds.
# -muse-unaligned-vector-move: GCC for 64-bit Windows cannot align the stack to
# 32 bytes (GCC bug 54412), so an AVX value it spills with an aligned move can
# fault. The engine's AVX kernels compile without such moves today; encoding
# every aligned vector move as unaligned keeps it that way whatever GCC does
# next, at no cost on any CPU that has AVX.
set(CMAKE_C_FLAGS_INIT   "-Wa,-mbig-obj -Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj -Wa,-muse-unaligned-vector-move")

# Runs Windows programs that the build itself needs (the factory bank
# builder, test discovery) under Wine, quietly, in our own prefix unless the
# caller chose one.
if(DEFINED ENV{WINEPREFIX})
  set(ZV_WINEPREFIX $ENV{WINEPREFIX})
else()
  get_filename_component(ZV_WINEPREFIX ${ZV_WIN_DEPS_PREFIX}/../wine ABSOLUTE)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR
    /usr/bin/env WINEPREFIX=${ZV_WINEPREFIX} WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    /usr/lib/wine/wine64)

# After project(): the image libraries, DLL names and the VST2 interface folder.
if(NOT CMAKE_PROJECT_INCLUDE)
  set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/WindowsProject.cmake)
endif()
