#!/usr/bin/env bash
# Builds everything and runs every test: the Release build (unit, plug-in and
# host tests), the unit suites under AddressSanitizer+UBSan, the stress test
# under ThreadSanitizer, every file and state reader fuzzed for a short time,
# and the Windows x64 build under Wine. Ends with ctest's
# summary and fails on any failure.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"

"$here/tools/install-deps.sh" --tests
if [ -x "$here/tools/windows/setup.sh" ]; then
  "$here/tools/windows/setup.sh"
fi

common=(-G Ninja -DZV_BENCH=OFF)

# Sanitizer trees build only the test executables.
cmake -S . -B build-asan "${common[@]}" -DCMAKE_BUILD_TYPE=Release -DZV_SANITIZE=address -DZV_TOOL_DIRS=none
cmake --build build-asan --target engine_tests core_tests editor_tests
cmake -S . -B build-tsan "${common[@]}" -DCMAKE_BUILD_TYPE=Release -DZV_SANITIZE=thread -DZV_TOOL_DIRS=none
cmake --build build-tsan --target core_tests
# The fuzz targets: clang with libFuzzer, AddressSanitizer and UBSan; ctest runs
# each for ZV_FUZZ_SECONDS (20 s) through tools/run-fuzz.sh.
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${common[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DZV_SANITIZE=address -DZV_FUZZ=ON -DZV_TOOL_DIRS=none -DZV_WINDOWS_TESTS=OFF
cmake --build build-fuzz --target zv_fuzz_targets

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZV_ASAN_BUILD_DIR="$here/build-asan" -DZV_TSAN_BUILD_DIR="$here/build-tsan" -DZV_FUZZ_BUILD_DIR="$here/build-fuzz" \
  -DZV_WINDOWS_TESTS="$( [ -x tools/windows/run-tests.sh ] && echo ON || echo OFF )"
cmake --build build

ctest --test-dir build --output-on-failure -j "$(nproc)"
