# Included after project() by the mingw toolchain file: what the Windows
# cross build needs on top of the project's own CMake files.

# CMake's own test projects need none of it.
if(PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE")
  return()
endif()

# Image libraries. Debian's JUCE uses the system's zlib, libpng and libjpeg
# instead of its bundled copies, and on Linux links them through pkg-config.
# For Windows nobody links them, so they go at the end of every link line here,
# after JUCE's own objects. Static archives only add what is referenced.

foreach(lib png16 jpeg)
  if(NOT EXISTS ${ZV_WIN_DEPS_PREFIX}/lib/lib${lib}.a)
    message(FATAL_ERROR "${ZV_WIN_DEPS_PREFIX}/lib/lib${lib}.a is missing: run tools/windows/build-deps.sh")
  endif()
endforeach()
if(NOT EXISTS /usr/${ZV_MINGW_TRIPLE}/lib/libz.a)
  message(FATAL_ERROR "The mingw zlib is missing: install libz-mingw-w64-dev (tools/windows/setup.sh does)")
endif()

foreach(lang C CXX)
  set(CMAKE_${lang}_STANDARD_LIBRARIES
      "${ZV_WIN_DEPS_PREFIX}/lib/libpng16.a ${ZV_WIN_DEPS_PREFIX}/lib/libjpeg.a /usr/${ZV_MINGW_TRIPLE}/lib/libz.a ${CMAKE_${lang}_STANDARD_LIBRARIES}")
endforeach()

# Windows DLLs carry no "lib" prefix; JUCE clears it for VST3 but not for the
# VST2 module, which would otherwise come out as libZorvanVeltrane.dll.
set(CMAKE_SHARED_MODULE_PREFIX "")

# fst-dev's VST2 interface lives in /usr/include/pluginterfaces/fst, which the
# Linux build reaches through the default include path. The cross compiler must
# not search /usr/include (glibc's headers), so expose only that one folder.
set(ZV_WIN_FST_DIR ${CMAKE_BINARY_DIR}/windows-fst-include)
file(MAKE_DIRECTORY ${ZV_WIN_FST_DIR}/pluginterfaces)
file(CREATE_LINK /usr/include/pluginterfaces/fst ${ZV_WIN_FST_DIR}/pluginterfaces/fst SYMBOLIC)
list(APPEND CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${ZV_WIN_FST_DIR})
