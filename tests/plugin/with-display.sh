#!/usr/bin/env bash
# Runs a command on a private virtual display with a window manager, as a
# desktop host's editor window needs.
exec "$(dirname "$0")/../run-on-display.sh" --window-manager "$@"
