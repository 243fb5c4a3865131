#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A selection dragged from lower right to upper left, then Enter, crops the
# rectangle between its corners. Letting go of Shift before the button abandons the
# selection: nothing is cropped, the caption shows the picture again, and
# the step before it is still there to undo.
# Usage: crop_corners.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Blue on the left half, yellow on the right.
convert -size 600x400 xc:'#3366cc' -fill '#ffcc00' -draw 'rectangle 300,0 599,399' "$work/photo.png"
start_mervane "$1" "$work/photo.png"
wait_title 'Size: 600 x 400 [100 %]'

# drag_up_left [release]: Shift+drag from (550, 300) to (350, 180); with
# "early", Shift is let go before the button.
drag_up_left() {
  move 550 300
  xdotool keydown shift mousedown 1
  for step in 1 2 3 4; do
    move $((550 - 50 * step)) $((300 - 30 * step))
  done
  sleep 0.3
  caption=$(title)
  if [ "${1:-}" = early ]; then
    xdotool keyup shift
    sleep 0.2
    xdotool mouseup 1
  else
    xdotool mouseup 1 keyup shift
    sleep 0.2
    xdotool key Return # crops to the selection
  fi
  sleep 0.3
}

drag_up_left
[ "$caption" = "200 x 120" ] || fail "caption while dragging up and left is '$caption'"
wait_title "$work/photo.png"
xdotool key ctrl+c
sleep 0.5
xclip -selection clipboard -o -t image/png >"$work/cropped.png"
[ "$(identify -format '%w x %h' "$work/cropped.png")" = "200 x 120" ] || fail "nothing was cropped"
[ "$(colour_at "$work/cropped.png" 100 60)" = "255,204,0" ] || fail "the crop is not the yellow part"

# "UNDO" is the sixth item of the picture's menu.
click_client 100 100 3
xdotool key Down Down Down Down Down Down Return
wait_title 'Size: 600 x 400 [100 %]'
unfold_toolbar
click_tool frameWithBottomBandButton
wait_title_like 'Size: 600 x 4[1-9][0-9] \[*\]'
framed=$(title)
drag_up_left early
wait_title "$framed"
click_tool undoButton # the frame, the step before the abandoned crop
wait_title 'Size: 600 x 400 [100 %]'
echo "the reversed drag cropped; the abandoned one kept the picture and its undo step"
