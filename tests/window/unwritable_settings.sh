#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Closing when the settings file cannot be written (here a folder stands
# where the file belongs): the error, then the choice. "Stay open" (also
# Escape) keeps the window; "Close without saving the settings" closes it.
set -euo pipefail
source "$(dirname "$0")/common.sh"
mkdir -p "$work/bin/mervane.dat"
start_mervane "$1"

close_and_answer() {
  activate
  xdotool key alt+F4
  local box
  box=$(wait_window Mervane) || fail "no error on closing"
  [ "$box" != "$window" ] || fail "no error on closing"
  shot error
  xdotool key Return
  sleep 0.5
  box=$(wait_window Mervane) || fail "no choice after the error"
  shot choice
  xdotool key "$@"
  sleep 0.5
}

close_and_answer Escape
kill -0 "$mervane_pid" 2>/dev/null || fail "Escape closed the program"
[ "$(xdotool search --onlyvisible --pid "$mervane_pid" | wc -l)" -eq 1 ] || fail "a box is still open"

# The default is to stay open: the other button is one step back.
close_and_answer shift+Tab space
wait_exit
[ -d "$work/bin/mervane.dat" ] || fail "the folder in the settings file's place changed"
echo "unwritable settings: the error, then stay open or close without them"
