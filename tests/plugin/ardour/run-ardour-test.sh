#!/bin/bash
# Loads the built VST3 bundle and VST2 library in headless Ardour 7
# (ardour7-lua, "None (Dummy)" backend), plays a chord into each, records the
# instrument's stereo output on an audio track, saves and reloads the session.
#
#   run-ardour-test.sh <ZorvanVeltrane.vst3> <libZorvanVeltrane.so>
#
# Each format runs with its own temporary HOME (Ardour's plug-in cache and the
# plug-in's data folder live there).  Set ZV_KEEP_ARDOUR_TMP=1 to keep the
# temporary folder.  Exit status is non-zero on any failure.
set -u

vst3=${1:?usage: run-ardour-test.sh <vst3-bundle> <vst2-so>}
vst2=${2:?usage: run-ardour-test.sh <vst3-bundle> <vst2-so>}
here=$(cd "$(dirname "$0")" && pwd)
lua_script=$here/zv-session.lua

want_params=68
want_programs=128
ardour_timeout=120
scan_timeout=60
lib_dir=/usr/lib/ardour7

failed=0
fail() { echo "FAIL [$fmt]: $*"; failed=1; }

for tool in ardour7-lua sox timeout; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found"; exit 1; }
done
[ -d "$vst3" ] || { echo "FAIL: VST3 bundle not found: $vst3"; exit 1; }
[ -f "$vst2" ] || { echo "FAIL: VST2 library not found: $vst2"; exit 1; }
vst3=$(cd "$vst3" && pwd)
vst2=$(cd "$(dirname "$vst2")" && pwd)/$(basename "$vst2")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zv-ardour.XXXXXX")
if [ "${ZV_KEEP_ARDOUR_TMP:-0}" = 1 ]; then
    echo "keeping $tmp"
else
    trap 'rm -rf "$tmp"' EXIT
fi

# Environment of every Ardour process of one format: private HOME and XDG
# folders, plug-in search paths limited to the artefacts under test.
run_env() {
    env -u XDG_RUNTIME_DIR HOME="$home" XDG_CONFIG_HOME="$home/.config" \
        XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share" \
        VST3_PATH="$(dirname "$vst3")" LXVST_PATH="$(dirname "$vst2")" \
        "$@"
}

# ardour7-lua with a timeout; output kept in $1.log, shown on failure.
run_lua() {
    local log=$1; shift
    run_env timeout -k 10 "$ardour_timeout" ardour7-lua "$lua_script" "$@" >"$log" 2>&1
    local rc=$?
    grep '^ZV-' "$log" | sed "s/^/    /"
    if [ $rc -ne 0 ] || ! grep -q '^ZV-DONE failures=0$' "$log"; then
        [ $rc -eq 124 ] && echo "    (ardour7-lua timed out after ${ardour_timeout}s)"
        fail "ardour7-lua $1: exit status $rc, $(grep -c '^ZV-FAIL' "$log") failed check(s), finished: $(grep -q '^ZV-DONE' "$log" && echo yes || echo no); log $log:"
        grep -v '^ZV-' "$log" | tail -n 30 | sed 's/^/    | /'
        return 1
    fi
    return 0
}

# Prints "peak rms" of one channel file in the window [start, start+len) s
# (whole file without a window); fails on sox errors or clipped input
# (a float sample outside [-1, 1]).
measure() {
    local file=$1 trim=() out
    [ $# -ge 3 ] && trim=(trim "$2" "$3")
    out=$(sox "$file" -n "${trim[@]}" stat 2>&1) || { echo "sox failed: $out" >&2; return 1; }
    if grep -qi 'clipped' <<<"$out"; then
        echo "sox reports samples outside [-1, 1]: $(grep -i clipped <<<"$out")" >&2
        return 1
    fi
    awk '/^Maximum amplitude/ {mx=$3} /^Minimum amplitude/ {mn=$3} /^RMS +amplitude/ {rms=$3}
         END { if (mx == "" || rms == "") exit 1; if (mn < 0) mn = -mn; pk = (mx > mn) ? mx : mn;
               if (pk != pk + 0 || rms != rms + 0) exit 1; print pk, rms }' <<<"$out"
}

check_format() {
    fmt=$1; local plugin=$2 scanner=$3
    local dir=$tmp/$fmt
    home=$dir/home
    mkdir -p "$home"
    echo "== $fmt: $plugin"

    # 1. Scan: Ardour only instantiates plug-ins its scanner has cached.
    # The first scan of a freshly built bundle can leave its cache looking older
    # than the bundle (both stamped in the same second), and Ardour then ignores
    # it: scan, wait a second, scan again.
    local scan
    run_env LD_LIBRARY_PATH="$lib_dir" timeout -k 10 "$scan_timeout" "$lib_dir/$scanner" -f "$plugin" >/dev/null 2>&1
    sleep 1.1
    scan=$(run_env LD_LIBRARY_PATH="$lib_dir" timeout -k 10 "$scan_timeout" "$lib_dir/$scanner" -f "$plugin" 2>&1)
    if ! grep -q 'Found Plugin' <<<"$scan"; then
        fail "$scanner did not find the plug-in:"; sed 's/^/    | /' <<<"$scan"; return
    fi
    echo "  scan: $(grep 'Found Plugin' <<<"$scan" | head -n 1 | sed 's/^.*Found Plugin: *//')"

    # 2. Session with the instrument, recorded chord, program change, saved state.
    local session=$dir/session name=zv_$fmt
    run_lua "$dir/record.log" record "$fmt" "$session" "$name" "$want_params" "$want_programs" || return

    # 3. The recorded audio: one file per channel in the interchange folder.
    local files=() f
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$session/interchange" -name '*.wav' -print0 | sort -z)
    if [ ${#files[@]} -ne 2 ]; then
        fail "expected 2 recorded channel files, found ${#files[@]}: ${files[*]}"; return
    fi
    for f in "${files[@]}"; do
        local whole pre chord
        # Capture layout (see zv-session.lua): chord from 0.5 s to 1.5 s, release to 2.5 s.
        whole=$(measure "$f") || { fail "$(basename "$f"): cannot measure"; continue; }
        pre=$(measure "$f" 0 0.4) || { fail "$(basename "$f"): cannot measure 0..0.4 s"; continue; }
        chord=$(measure "$f" 0.7 0.7) || { fail "$(basename "$f"): cannot measure 0.7..1.4 s"; continue; }
        echo "  $(basename "$f"): peak/rms whole $whole, before chord $pre, during chord $chord"
        local problems
        problems=$(awk -v w="$whole" -v p="$pre" -v c="$chord" 'BEGIN {
                split(w, W, " "); split(p, P, " "); split(c, C, " ");
                if (W[1] > 1.0)       print "peak " W[1] " above full scale";
                if (C[2] < 0.003)     print "chord is silent (rms " C[2] ")";
                if (P[2] * 10 > C[2]) print "output before the chord (rms " P[2] ") is not well below the chord (rms " C[2] ")";
            }')
        while IFS= read -r msg; do
            [ -n "$msg" ] && fail "$(basename "$f"): $msg"
        done <<<"$problems"
    done

    # 4. The saved session names the plug-in in the right format.
    local sfile=$session/$name.ardour tag
    [ "$fmt" = VST3 ] && tag=vst3 || tag=lxvst
    if [ ! -s "$sfile" ]; then
        fail "session file $sfile missing or empty"; return
    fi
    if ! grep -q "<Processor [^>]*name=\"ZorvanVeltrane\"[^>]*type=\"$tag\"" "$sfile"; then
        fail "session file does not hold a ZorvanVeltrane processor of type $tag"
    fi

    # 5. Reload: the plug-in comes back with the parameter value set before saving.
    local state
    state=$(grep '^ZV-STATE ' "$dir/record.log" | head -n 1)
    if [ -z "$state" ]; then
        fail "no parameter state to check after reload"; return
    fi
    # shellcheck disable=SC2086
    run_lua "$dir/reload.log" reload "$fmt" "$session" "$name" ${state#ZV-STATE } || return
}

check_format VST3 "$vst3" ardour-vst3-scanner
check_format LXVST "$vst2" ardour-vst-scanner

if [ $failed -ne 0 ]; then
    echo "Ardour plug-in test FAILED"
    exit 1
fi
echo "Ardour plug-in test passed"
