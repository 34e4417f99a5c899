#!/usr/bin/env bash
# Runs one fuzz target of a clang fuzz tree for a fixed time:
#   tools/run-fuzz.sh <fuzz build dir> <reader> [seconds, default 20]
# reader: bank_file, program_file, host_state, settings_file or map_file.
# The corpus grows in <build>/fuzz-corpus/<reader> from the reader's real files
# (written by the target) and the kept inputs in tests/fuzz/regressions/<reader>.
# A crash, hang, leak of a limit or broken check fails the run and leaves the
# input in <build>/fuzz-artifacts/<reader>/: copy it into the regressions
# folder so that the ordinary suite (core_tests) reads it on every run.
# By hand, run longer: tools/run-fuzz.sh build-fuzz host_state 3600
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build=$(cd "$1" && pwd)
reader=$2
seconds=${3:-20}

target=$build/tests/fuzz/fuzz_$reader
corpus=$build/fuzz-corpus/$reader
artifacts=$build/fuzz-artifacts/$reader
mkdir -p "$corpus" "$artifacts"
dirs=("$corpus")
if [ -d "$here/tests/fuzz/regressions/$reader" ]; then
  dirs+=("$here/tests/fuzz/regressions/$reader")
fi

# JUCE keeps some singletons until exit, and the target's one processor lives
# as long as the process: leaks are checked by the ordinary suites instead.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ZV_FUZZ_SEED_DIR=$corpus
options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -max_len=16384
         -artifact_prefix="$artifacts/" -print_final_stats=1)
case $reader in
  host_state|settings_file|map_file) options+=(-dict="$here/tests/fuzz/xml.dict") ;;
esac
exec "$target" "${options[@]}" "${dirs[@]}"
