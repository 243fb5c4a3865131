#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The resize dialog with the real keyboard and mouse: opened from the tool
# bar and from the picture's menu, each form typed (the longest side, the
# width, the percent), a web preset, a larger size refused unless enlarging
# is ticked, and undo back to the start.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/photo.bmp" '#3060a0' 3000x2000
start_mervane "$1" "$work/photo.bmp"
wait_title_like 'Size: 3000 x 2000 \[*\]'
unfold_toolbar
sleep 0.3

# open_dialog tool|menu: the resize dialog, from the tool bar or the picture's menu.
open_dialog() {
  if [ "$1" = tool ]; then
    click_tool resizeDialogButton
  else
    click_client 300 100 3
    sleep 0.3
    # "Resize...", above the zoom items (four), "Recent" and "Stay on top".
    xdotool key Up Up Up Up Up Up Up Return
  fi
  dialog=$(wait_window Resize) || fail "no window titled Resize ($1)"
  xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
  sleep 0.3
}

# The size field has the keyboard and its number selected.
open_dialog tool
xdotool type 1600
shot dialog
xdotool key Return
wait_title_like 'Size: 1600 x 1067 \[*\]'

# The width, chosen in the form list above the size field.
open_dialog menu
xdotool key shift+Tab w Tab ctrl+a
xdotool type 800
xdotool key Return
wait_title_like 'Size: 800 x 534 \[*\]'

# Percent.
open_dialog tool
xdotool key shift+Tab p Tab ctrl+a
xdotool type 50
xdotool key Return
wait_title_like 'Size: 400 x 267 \[*\]'

# A preset is the longest side; larger than the picture it changes nothing
# unless enlarging is ticked (the Tab after the four presets).
open_dialog tool
xdotool key Tab space Return
sleep 0.5
no_window Resize || fail "the dialog stayed open"
[[ "$(title)" == 'Size: 400 x 267 '* ]] || fail "the preset enlarged without being asked: $(title)"
open_dialog tool
xdotool key Tab Tab Tab Tab Tab space
shot enlarge
xdotool key Return
wait_title_like 'Size: 1080 x 721 \[*\]'

# Every resize was one step.
activate
for _ in 1 2 3 4; do xdotool key ctrl+z; sleep 0.3; done
wait_title_like 'Size: 3000 x 2000 \[*\]'
echo "resize dialog: every form and the preset resized as typed"
