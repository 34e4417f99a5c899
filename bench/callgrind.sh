#!/bin/sh
# Instructions per output frame of the bench cases, counted by callgrind (the
# machine's load does not change them). Usage:
#   bench/callgrind.sh BUILD_DIR [CASE ...]
# Without cases it counts every case of engine_bench and processor_bench.
# Each case renders FRAMES frames (default 22050) after its set-up; only the
# frames are counted (zvMeasuredFrames).
set -eu
build=${1:?usage: callgrind.sh BUILD_DIR [CASE ...]}
shift
frames=${FRAMES:-22050}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() { # binary case
    valgrind --tool=callgrind --toggle-collect='zvMeasuredFrames*' --callgrind-out-file="$out/cg" \
        "$1" --frames "$2" "$frames" >/dev/null 2>"$out/log" || { cat "$out/log" >&2; return 1; }
    ir=$(sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out/cg")
    [ -n "$ir" ] || ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/cg")
    awk -v c="$2" -v ir="$ir" -v n="$frames" 'BEGIN { printf "%-36s %10.0f\n", c, ir / n }'
}

printf '%-36s %10s\n' "case" "instr/frame"
for binary in "$build/bench/engine_bench" "$build/bench/processor_bench"; do
    [ -x "$binary" ] || continue
    for c in $("$binary" --frames list); do
        if [ $# -gt 0 ]; then
            match=0
            for want in "$@"; do [ "$want" = "$c" ] && match=1; done
            [ $match = 1 ] || continue
        fi
        count "$binary" "$c"
    done
done
