#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tool bar with the real mouse: unfold it, each picture button in turn
# (turns, resize, the three frames, undo), the status line legible over a
# dark picture, and the quick save: Ctrl+S twice names two new files, also
# when the key arrives while the program is still busy.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/photo.bmp" '#000000' 600x400
start_mervane "$1" "$work/photo.bmp"
wait_title 'Size: 600 x 400 [100 %]'
unfold_toolbar
sleep 0.3

# The status line over a black picture: the hint of the control under the
# pointer, on a light backing (the text is a small part of its area).
move "$(tool_x resizeButton)" $((panel_y + 19))
sleep 0.5
shot status-line
light=$(convert "$work/status-line.png" -crop 160x12+$((cx + 2))+$((cy + panel_y + 40)) -colorspace gray -format '%[fx:mean]' info:)
echo "status line brightness: $light"
awk -v m="$light" 'BEGIN { exit !(m > 0.6) }' || fail "the status line is not legible over the picture"

# The resize limit, typed into its field.
click_tool resizeLimit
xdotool key ctrl+a
xdotool type 300
xdotool key Tab

# Each button by its name on the tool bar, then the caption it leaves.
# The frames keep the width; the plain frame keeps the size too.
while read -r name caption; do
  click_tool "$name"
  wait_title_like "$caption"
  echo "$name: $(title)"
done <<'TABLE'
turnRightButton Size: 400 x 600 \[*\]
turnLeftButton Size: 600 x 400 \[100 %\]
resizeButton Size: 300 x 200 \[100 %\]
undoButton Size: 600 x 400 \[100 %\]
frameButton Size: 600 x 400 \[100 %\]
undoButton Size: 600 x 400 \[100 %\]
frameWithBottomBandButton Size: 600 x 4[0-9][0-9] \[*\]
undoButton Size: 600 x 400 \[100 %\]
frameWithTopBandButton Size: 600 x 4[0-9][0-9] \[*\]
TABLE
shot top-band
# The top band is in the frame colour (white) over the black picture.
band=$(colour_at "$work/top-band.png" $((cx + 300)) $((cy + 12)))
[ "$band" = "255,255,255" ] || fail "no white band at the top: $band"
[[ "$(title)" != 'Size: 600 x 400 [100 %]'* ]] || fail "the top frame did not change the picture"

# The quick save, twice: two numbered files beside the source.
activate
xdotool key ctrl+s
wait_file "$work/photo[1].bmp"
xdotool key ctrl+s
wait_file "$work/photo[2].bmp"
identify - <"$work/photo[2].bmp" >/dev/null || fail "photo[2].bmp is not a picture"

# Ctrl+S pressed and released while the program is busy (here: stopped, so
# the keys wait in the queue) is still the quick save when it is handled.
kill -STOP "$mervane_pid"
xdotool key ctrl+s
sleep 0.3
kill -CONT "$mervane_pid"
wait_file "$work/photo[3].bmp"
sleep 1
windows=$(xdotool search --onlyvisible --pid "$mervane_pid" | wc -l)
shot busy-save
[ "$windows" -eq 1 ] || fail "a dialog opened instead of the quick save"
echo "tool bar buttons, status line and quick save work"
