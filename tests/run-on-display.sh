#!/usr/bin/env bash
# Runs a command on a private virtual display (Xvfb), optionally with a window
# manager (a desktop host's editor window needs one: JUCE stops with BadAtom on
# a bare X server).
#   tests/run-on-display.sh [--window-manager] command [args...]
# ctest runs several display tests at once, and `xvfb-run -a` can hand the same
# free number to two of them; each run here claims its number with an atomic
# mkdir first, so parallel runs never share a display.
set -euo pipefail
wm=0
if [ "${1:-}" = "--window-manager" ]; then wm=1; shift; fi

claim=""
release() { [ -n "$claim" ] && rm -rf "$claim"; }
trap release EXIT
for n in $(seq 110 299); do
  dir="/tmp/zv-display-$n.claim"
  if mkdir "$dir" 2>/dev/null; then
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then
      rmdir "$dir"; continue # taken by someone else's server
    fi
    claim="$dir"; display=$n; break
  fi
  # A claim whose owner is gone (killed run) is taken over.
  owner=$(cat "$dir/pid" 2>/dev/null || true)
  if [ -n "$owner" ] && ! kill -0 "$owner" 2>/dev/null; then rm -rf "$dir"; fi
done
[ -n "$claim" ] || { echo "run-on-display: no free display number" >&2; exit 1; }
echo $$ > "$claim/pid"

if [ $wm = 1 ]; then
  xvfb-run -n "$display" -s "-screen 0 1920x1080x24" bash -c '
    log=$(mktemp); trap "rm -f \"$log\"" EXIT
    wm=""
    # Wait for the manager by the clock, however slow a busy machine is to
    # start it: a window opened before it runs stops JUCE with BadAtom. On a
    # loaded machine it can find the new display not answering yet and end at
    # once ("Failed to open the display"): it is started again until it runs.
    deadline=$((SECONDS + 120))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      if [ $SECONDS -ge $deadline ]; then
        echo "run-on-display: the window manager did not start" >&2; cat "$log" >&2; exit 1
      fi
      if [ -z "$wm" ] || ! kill -0 $wm 2>/dev/null; then
        openbox >>"$log" 2>&1 &
        wm=$!
      fi
      sleep 0.1
    done
    "$@"; status=$?
    kill $wm 2>/dev/null || true
    exit $status' bash "$@"
else
  xvfb-run -n "$display" -s "-screen 0 1920x1080x24" "$@"
fi
