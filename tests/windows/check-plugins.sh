#!/usr/bin/env bash
# Checks the cross-built Windows plug-ins: files, exports and imports with
# mingw's objdump, then under Wine loading, identity, data folder, rendering
# and state, through a bare LoadLibrary probe and through JUCE's own hosting
# (zv_testhost); that both formats render the same samples (and, with
# ZV_LINUX_BUILD set, the same as the Linux VST3); that hosts in separate
# processes closing at the same moment keep each other's renamed programs; and
# that each editor opens and paints. Prints one line per check and "N passed, N failed"; exits
# non-zero when any check failed.
#
#   tests/windows/check-plugins.sh <artefacts> <zv_testhost.exe> <zv_dllprobe.exe> [<zv_editorcheck.exe>]
#
# <artefacts> is the plug-in's Release folder holding VST3/ and VST/. With the
# fourth argument, each editor is also opened in a window on a virtual X
# display (xvfb-run). Wine's settings come from tools/windows/common.sh.
set -uo pipefail
. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/windows" && pwd)/common.sh"

artefacts=$1
testhost=$2
probe=$3
editorcheck=${4:-}

vst3_bundle=$artefacts/VST3/ZorvanVeltrane.vst3
vst3_dll=$vst3_bundle/Contents/x86_64-win/ZorvanVeltrane.vst3
vst2_dll=$artefacts/VST/ZorvanVeltrane.dll
data_folder=$(zv_wine_appdata)/Zorvan/ZorvanVeltrane
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-windows-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { echo "ok   $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1${2:+: $2}"; failed=$((failed + 1)); }

# expect <check name> <file> <line>...: every line must appear in the file.
expect() {
  local name=$1 file=$2 line missing=()
  shift 2
  for line in "$@"; do
    grep -qxF -- "$line" "$file" || missing+=("$line")
  done
  if ((${#missing[@]})); then
    fail "$name" "missing \"${missing[*]}\""
    sed 's/^/       | /' "$file" | head -40
  else
    pass "$name"
  fi
}

# Runs a Windows program under Wine; stdout (without CRs) into $1.
run_windows() {
  local out=$1
  shift
  zv_wine_run "$@" 2>"$out.err" | tr -d '\r' >"$out"
  local rc=${PIPESTATUS[0]}
  if ((rc != 0)); then
    echo "       exit code $rc; stderr:"
    tr -d '\r' <"$out.err" | sed 's/^/       | /' | head -20
  fi
  return "$rc"
}

# The samples of a WAV file as one float per line (zv_testhost writes 32-bit
# float data; the payload follows the "data" tag and its 4-byte size).
wav_samples() {
  local offset
  offset=$(grep -obUaF data "$1" | head -1 | cut -d: -f1)
  od -An -v -tf4 -w4 -j $((offset + 8)) "$1"
}
peak_of() { wav_samples "$1" | awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {printf "%.6f\n", m}'; }
max_difference() {
  paste <(wav_samples "$1") <(wav_samples "$2") \
    | awk 'NF != 2 {bad = 1} {d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d} END {if (bad) print "length"; else printf "%g\n", m}'
}

exports_of() { x86_64-w64-mingw32-objdump -p "$1" | awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && NF == 0 {on=0} on {print $NF}'; }
imports_of() { x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ {print $3}' | sort -u; }

# --- The files ------------------------------------------------------------------

[[ -f $vst3_dll ]] && pass "VST3 bundle holds Contents/x86_64-win/ZorvanVeltrane.vst3" \
                   || fail "VST3 bundle holds Contents/x86_64-win/ZorvanVeltrane.vst3" "not found under $vst3_bundle"
[[ -f $vst2_dll ]] && pass "VST2 DLL is VST/ZorvanVeltrane.dll" || fail "VST2 DLL is VST/ZorvanVeltrane.dll" "not found in $artefacts/VST"
if [[ ! -f $vst3_dll || ! -f $vst2_dll ]]; then
  echo "$passed passed, $failed failed"
  exit 1
fi

for dll in "$vst3_dll" "$vst2_dll"; do
  x86_64-w64-mingw32-objdump -f "$dll" | grep -q "file format pei-x86-64" \
    && pass "$(basename "$dll") is a 64-bit Windows DLL" || fail "$(basename "$dll") is a 64-bit Windows DLL"
done

exports_of "$vst3_dll" >"$work/vst3.exports"
expect "VST3 module exports GetPluginFactory, InitDll and ExitDll" "$work/vst3.exports" GetPluginFactory InitDll ExitDll
exports_of "$vst2_dll" >"$work/vst2.exports"
expect "VST2 DLL exports VSTPluginMain" "$work/vst2.exports" VSTPluginMain
echo "       exports: VST3 $(paste -sd' ' "$work/vst3.exports"); VST2 $(paste -sd' ' "$work/vst2.exports")"

# Static linking: every imported DLL must be one that Windows itself ships,
# which the Wine prefix's system32 stands in for; no mingw runtime DLLs.
zv_wine_prefix
system32=$WINEPREFIX/drive_c/windows/system32
for dll in "$vst3_dll" "$vst2_dll"; do
  foreign=()
  for imported in $(imports_of "$dll"); do
    if [[ $imported == lib*.dll || $imported == zlib*.dll ]] \
       || ! find "$system32" -maxdepth 1 -iname "$imported" | grep -q .; then
      foreign+=("$imported")
    fi
  done
  name="$(basename "$dll") imports only Windows system DLLs"
  ((${#foreign[@]})) && fail "$name" "${foreign[*]}" || pass "$name"
done
echo "       imports: $(imports_of "$vst2_dll" | paste -sd' ')"

# --- Bare loading, as a host sees the entry points ---------------------------------

if run_windows "$work/probe-vst2" "$probe" vst2 "$(zv_winpath "$vst2_dll")"; then
  expect "VST2 entry reports identity, 68 parameters, 128 programs, a synth with MIDI in and out" "$work/probe-vst2" \
    "magic VstP" "unique-id ZVT0" "programs 128" "parameters 68" "is-synth 1" \
    "name ZorvanVeltrane" "vendor Zorvan" "can-receive-midi 1" "can-send-midi 1" "closed 1"
  # The processor keeps JUCE's default bus layout, which accepts any channel
  # count, so the VST2 client announces its maximum; two outputs is the floor.
  outputs=$(awk '$1 == "outputs" {print $2}' "$work/probe-vst2")
  ((${outputs:-0} >= 2)) && pass "VST2 entry offers at least a stereo output (it reports ${outputs})" \
                         || fail "VST2 entry offers at least a stereo output" "outputs ${outputs:-missing}"
else
  fail "VST2 entry reports identity, 68 parameters, 128 programs, a synth with MIDI in and out" "the probe failed"
fi

if run_windows "$work/probe-vst3" "$probe" vst3 "$(zv_winpath "$vst3_dll")"; then
  expect "VST3 factory reports vendor Zorvan and two classes" "$work/probe-vst3" \
    "init-dll 1" "vendor Zorvan" "classes 2" "exit-dll 1"
  grep -q "category=Audio Module Class name=ZorvanVeltrane" "$work/probe-vst3" \
    && grep -q "subcategories=Instrument|Synth version=1.0.0 vendor=Zorvan" "$work/probe-vst3" \
    && grep -q "category=Component Controller Class" "$work/probe-vst3" \
    && pass "VST3 classes: audio module Instrument|Synth 1.0.0 and component controller" \
    || { fail "VST3 classes: audio module Instrument|Synth 1.0.0 and component controller"; sed 's/^/       | /' "$work/probe-vst3"; }
else
  fail "VST3 factory reports vendor Zorvan and two classes" "the probe failed"
fi

# --- JUCE's hosting: instance, parameters, programs, data folder ----------------------

# JUCE 7.0.5's Windows VST3 hosting wants the module inside the bundle.
declare -A plugin_path=([VST3]=$vst3_dll [VST2]=$vst2_dll)
for format in VST3 VST2; do
  # A fresh data folder: the first instance installs the factory bank and
  # writes the settings and the MIDI map when it is destroyed.
  rm -rf "$data_folder"
  out=$work/info-$format
  if run_windows "$out" "$testhost" info "$(zv_winpath "${plugin_path[$format]}")"; then
    expect "$format in JUCE's host: name, MIDI in and out, stereo, 128 programs" "$out" \
      "name ZorvanVeltrane" "accepts-midi 1" "produces-midi 1" "outputs 2" "programs 128"
    # What a host offers its user: the automatable parameters, less the VST3
    # client's own Bypass and Program (it also adds hidden MIDI CC parameters).
    user=$(grep '^parameter .* automatable=1 ' "$out" \
           | { if [[ $format == VST3 ]]; then grep -vE ' name=(Bypass|Program)$'; else cat; fi; } | wc -l)
    ((user == 68)) && pass "$format in JUCE's host: 68 user parameters" \
                   || fail "$format in JUCE's host: 68 user parameters" "found $user"
  else
    fail "$format in JUCE's host: name, MIDI in and out, stereo, 128 programs" "zv_testhost failed"
  fi

  missing=()
  for file in Settings.xml MidiMap.xml Veltrane_DefaultBank.ZorvanBank; do
    [[ -s $data_folder/$file ]] || missing+=("$file")
  done
  name="$format writes Settings.xml, MidiMap.xml and the bank into %APPDATA%\\Zorvan\\ZorvanVeltrane"
  if ((${#missing[@]})); then
    fail "$name" "missing ${missing[*]}; found: $(ls -A "$data_folder" 2>/dev/null | paste -sd' ')"
  else
    pass "$name"
  fi
done
echo "       data folder: $(ls -l "$data_folder" 2>/dev/null | awk 'NR > 1 {print $NF " (" $5 " bytes)"}' | paste -sd' ')"

# --- Rendering and state ---------------------------------------------------------------

for format in VST3 VST2; do
  wav=$work/render-$format.wav
  state=$work/state-$format.bin
  name="$format renders one second with a note and saves its state"
  if run_windows "$work/render-$format" "$testhost" render "$(zv_winpath "${plugin_path[$format]}")" \
       "$(zv_winpath "$wav")" --seconds 1 --events "0:903c64,0.5:803c00" --state-out "$(zv_winpath "$state")"; then
    # 32-bit stereo at 44100 Hz: 352800 bytes of samples plus the header.
    size=$(stat -c %s "$wav" 2>/dev/null || echo 0)
    if ((size >= 352800)) && [[ -s $state ]]; then pass "$name"; else fail "$name" "wav $size bytes, state $(stat -c %s "$state" 2>/dev/null || echo missing)"; fi
  else
    fail "$name" "zv_testhost failed"
  fi

  name="$format restores its saved state"
  if [[ -s $state ]] && run_windows "$work/restore-$format" "$testhost" render "$(zv_winpath "${plugin_path[$format]}")" \
       "$(zv_winpath "$work/restore-$format.wav")" --seconds 0.1 --state-in "$(zv_winpath "$state")"; then
    pass "$name"
  else
    fail "$name"
  fi
done

# The two clients wrap one processor: the same note must give the same samples.
vst3_wav=$work/render-VST3.wav
vst2_wav=$work/render-VST2.wav
if [[ -s $vst3_wav && -s $vst2_wav ]]; then
  peak=$(peak_of "$vst3_wav")
  awk -v p="$peak" 'BEGIN {exit !(p > 0.001)}' && pass "a note sounds (VST3 peak $peak)" || fail "a note sounds" "peak $peak"
  cmp -s <(wav_samples "$vst3_wav") <(wav_samples "$vst2_wav") \
    && pass "VST3 and VST2 render identical samples" \
    || fail "VST3 and VST2 render identical samples" "largest difference $(max_difference "$vst3_wav" "$vst2_wav")"
fi

# With ZV_LINUX_BUILD naming the Linux build tree, the Windows VST3 must sound
# like the Linux one. Different compilers and maths libraries round
# differently, so the two agree to 1e-4 (-80 dB), not bit for bit.
if [[ -n ${ZV_LINUX_BUILD:-} && -s $vst3_wav ]]; then
  linux_host=$ZV_LINUX_BUILD/tools/testhost/zv_testhost_artefacts/Release/zv_testhost
  linux_vst3=$ZV_LINUX_BUILD/plugin/ZorvanVeltrane_artefacts/Release/VST3/ZorvanVeltrane.vst3
  name="Windows and Linux VST3 render the same note within 1e-4"
  # A home of its own: the Linux plug-in keeps its data folder under ~/.config.
  if HOME=$work/linux-home timeout 120 "$linux_host" render "$linux_vst3" "$work/render-linux.wav" \
       --seconds 1 --events "0:903c64,0.5:803c00" >"$work/render-linux" 2>&1; then
    difference=$(max_difference "$vst3_wav" "$work/render-linux.wav")
    awk -v d="$difference" 'BEGIN {exit !(d != "length" && d + 0 <= 1e-4)}' \
      && pass "$name (largest difference $difference)" || fail "$name" "largest difference $difference"
  else
    fail "$name" "the Linux render failed: $(tail -1 "$work/render-linux")"
  fi
fi

# --- Hosts closing together on one data folder ---------------------------------------

# Two hosts, each in a process of its own, rename a program each (VST2) and
# close at the same moment, five times: every renamed program must be in the
# bank file, as each save holds the file's lock from its read to its rename.
# The names carry this run's own mark (the Wine prefix outlives the run) and
# stay within the 24 characters that JUCE's VST2 hosting passes on.
program_name_in_bank() { # <bank file> <slot>
  dd if="$1" bs=1 skip=$(($2 * 6696 + 8)) count=127 2>/dev/null | tr '\0' '\n' | head -n 1
}
bank_file=$data_folder/Veltrane_DefaultBank.ZorvanBank
name="two hosts closing at the same moment keep both renamed programs (5 rounds)"
problems=()
mark=$RANDOM$RANDOM
for round in 1 2 3 4 5; do
  go=$work/go-$round
  pids=()
  for host in 0 1; do
    out=$work/close-$round-$host
    zv_wine_run "$testhost" rename-and-close "$(zv_winpath "$vst2_dll")" --program $((20 + host)) \
      --name "H$host r$round $mark" --go "$(zv_winpath "$go")" >"$out" 2>"$out.err" &
    pids+=($!)
  done
  for _ in $(seq 1 1200); do # each host says "ready" once its program is renamed
    ready=0
    for host in 0 1; do grep -q '^ready' "$work/close-$round-$host" 2>/dev/null && ready=$((ready + 1)); done
    ((ready == 2)) && break
    sleep 0.1
  done
  touch "$go"
  for pid in "${pids[@]}"; do wait "$pid" || problems+=("round $round: a host failed"); done
  for host in 0 1; do
    if ! tr -d '\r' <"$work/close-$round-$host" | grep -qx closed; then
      problems+=("round $round: host $host did not close")
      cat "$work/close-$round-$host" "$work/close-$round-$host.err" | tr -d '\r' | sed 's/^/       | /' | head -20
    fi
    got=$(program_name_in_bank "$bank_file" $((20 + host)))
    [[ $got == "H$host r$round $mark" ]] || problems+=("round $round: program $((20 + host)) is \"$got\"")
  done
done
((${#problems[@]})) && fail "$name" "${problems[*]}" || pass "$name"
ls -A "$data_folder" | grep -qx '.Veltrane_DefaultBank.ZorvanBank.lock' \
  && pass "the bank's save lock file lies in the data folder" \
  || fail "the bank's save lock file lies in the data folder" "found: $(ls -A "$data_folder" | paste -sd' ')"

# --- The editor in a window ------------------------------------------------------------

# run_editor <format> <output> [snapshot.png]: zv_editorcheck on its own
# virtual display. A Wine server left from the runs above has a desktop
# without a display, where DXGI finds no outputs and JUCE 7.0.5's
# vertical-blank code reads a null pointer; so each run starts its own server,
# and ends it before xvfb-run stops the display.
run_editor() {
  local format=$1 out=$2 snapshot=${3:-} rc
  "$zv_wineserver" -k 2>/dev/null
  xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
      timeout "${ZV_WINE_TIMEOUT:-120}" "$1" "$2" "$3" 2500 ${4:+"$4"} >"$5" 2>"$5.err"; rc=$?
      "$6" -k 2>/dev/null; exit $rc' _ \
    "$zv_wine" "$editorcheck" "$(zv_winpath "${plugin_path[$format]}")" "${snapshot:+$(zv_winpath "$snapshot")}" \
    "$out.raw" "$zv_wineserver"
  rc=$?
  tr -d '\r' <"$out.raw" >"$out"
  tr -d '\r' <"$out.raw.err" >"$out.err"
  if ((rc != 0)); then
    echo "       exit code $rc:"
    cat "$out" "$out.err" | sed 's/^/       | /' | head -20
  fi
  return "$rc"
}

if [[ -n $editorcheck ]]; then
  snapshots=${ZV_WIN_SNAPSHOTS:-$work}
  mkdir -p "$snapshots"
  settings=$data_folder/Settings.xml
  for format in VST3 VST2; do
    # As installed: the "Use OpenGL" setting is on by default.
    out=$work/editor-$format
    name="$format editor opens in a host window under Wine, default settings"
    if run_editor "$format" "$out" && grep -qx "showing 1" "$out" && grep -qx "closed 1" "$out"; then
      pass "$name ($(awk '$1 == "editor-size" {print $2}' "$out"))"
    else
      fail "$name"
    fi

    # With OpenGL off the editor paints through GDI, which can be read back:
    # the picture must not be black.
    name="$format editor paints its panel with OpenGL off (picture in $snapshots)"
    if [[ -f $settings ]] && sed -i 's/\(ID="glb_ogl" Value="\)1"/\10"/' "$settings" \
       && grep -q 'ID="glb_ogl" Value="0"' "$settings"; then
      out=$work/editor-gdi-$format
      if run_editor "$format" "$out" "$snapshots/editor-$format.png"; then
        lit=$(awk '$1 == "snapshot-lit" {print $2}' "$out")
        awk -v lit="${lit:--1}" 'BEGIN {exit !(lit > 0.5)}' \
          && pass "$name: ${lit} lit" || fail "$name" "only ${lit:-no} share of pixels lit"
      else
        fail "$name"
      fi
      sed -i 's/\(ID="glb_ogl" Value="\)0"/\11"/' "$settings"
    else
      fail "$name" "cannot switch OpenGL off in $settings"
    fi
  done
fi

echo "$passed passed, $failed failed"
((failed == 0))
