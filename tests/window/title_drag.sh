#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The title label with the real mouse: drag it and set the title from its
# menu: the lettering lands in the picture where the label was dropped. A
# right-click during a drag opens the menu and ends the drag: after Escape
# the label stays where it is.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/white.bmp" white 600x400
start_mervane "$1" "$work/white.bmp"
wait_title 'Size: 600 x 400 [100 %]'

# dark_pixels X Y W H: lettering-dark pixels in an area of the client.
dark_pixels() {
  import -window root -crop "$3x$4+$((cx + $1))+$((cy + $2))" "$work/area.png"
  convert "$work/area.png" -colorspace gray -threshold 80% -negate -format '%[fx:int(mean*w*h)]' info:
}

# The label starts at (36, 17); grab it and drop it 150 pixels right, 200 down.
move 50 30
xdotool mousedown 1
for step in 1 2 3 4 5; do move $((50 + 30 * step)) $((30 + 40 * step)); done
xdotool mouseup 1
sleep 0.3
# Its menu: "Set text" is the first item shown for the label.
click_client 200 230 3
xdotool key Down Return
sleep 0.5
# Move the label away again and look at the picture under its old place.
move 200 230
xdotool mousedown 1
move 200 300
move 200 380
xdotool mouseup 1
sleep 0.5
shot title-set
dark=$(dark_pixels 186 217 300 40)
echo "lettering pixels: $dark"
[ "$dark" -gt 50 ] || fail "no title in the picture"

# A right-click in the middle of a drag: the menu opens, the drag ends.
# The label now sits at about (186, 367).
before=$(dark_pixels 180 360 330 40)
move 200 380
xdotool mousedown 1
move 220 370
xdotool mousedown 3
sleep 0.5
xdotool key Escape
xdotool mouseup 3 mouseup 1
sleep 0.3
move 400 100
move 450 60
sleep 0.5
shot after-menu
after=$(dark_pixels 180 360 330 40)
echo "label pixels before: $before, after the menu and a move: $after"
[ "$after" -gt $((before / 2)) ] || fail "the label followed the mouse after the menu closed"
echo "title drag and set text work"
