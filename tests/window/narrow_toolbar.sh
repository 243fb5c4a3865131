#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# In a window narrower than the unfolded tool bar, the controls that do
# not fit go on to a second row and still work: the frame button, in the
# second row, adds a frame (drawn inside the picture: the caption marks the
# change). A tool tip shows clear of the status line.
# Usage: narrow_toolbar.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -size 300x200 xc:'#3366cc' "$work/street.png"
start_mervane "$1" "$work/street.png"
wait_title 'Size: 300 x 200 [100 %] - street.png'
# A client area 416 pixels wide: the row breaks after "Resize".
xdotool windowsize --sync "$window" 420 452
sleep 0.5
client_origin
unfold_toolbar
sleep 0.3
# Two rows of 38 pixels, centred: the bar starts at 448 / 2 - 38.
move 107 243
sleep 1.5
shot narrow
click_client 107 243
[ "$(title)" = 'Size: 300 x 200 [100 %] - street.png*' ] || sleep 1
[ "$(title)" = 'Size: 300 x 200 [100 %] - street.png*' ] || fail "no frame was added: '$(title)'"
echo "the frame button in the second row of a narrow window works"
