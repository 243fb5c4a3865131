#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Zoom and pan with the real keyboard and mouse: + and - step, Ctrl+1 shows
# full size, Ctrl+0 fits; Ctrl+wheel zooms about the pointer; a middle-button
# drag and a Space+drag move the picture; the wheel scrolls it. Where the
# picture's quarters meet on screen tells how it moved.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Blue on the left, yellow on the right of the lower half (red, green above).
convert -size 1600x1200 xc:'#ff0000' -fill '#00ff00' -draw 'rectangle 800,0 1599,599' \
  -fill '#0000ff' -draw 'rectangle 0,600 799,1199' -fill '#ffff00' -draw 'rectangle 800,600 1599,1199' \
  "$work/quarters.png"
start_mervane "$1" "$work/quarters.png"
wait_title 'Size: 1600 x 1200 [37 %] - quarters.png'

# edge_x Y: the first client column of row Y that is yellow (the lower right).
edge_x() {
  shot edge
  convert "$work/edge.png" -crop 700x1+$((cx + 40))+$((cy + $1)) txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $3 > 200 && $4 > 200 && $5 < 100 && !found { print $1 + 40; found = 1 }'
}
# edge_y X: the first client row of column X that is yellow.
edge_y() {
  shot edge
  convert "$work/edge.png" -crop 1x420+$((cx + $1))+$((cy + 5)) txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $3 > 200 && $4 > 200 && $5 < 100 && !found { print $2 + 5; found = 1 }'
}

activate
move 600 300
xdotool key plus
wait_title_like 'Size: 1600 x 1200 \[50 %\]*'
xdotool key minus
wait_title_like 'Size: 1600 x 1200 \[33 %\]*'
xdotool key ctrl+1
wait_title_like 'Size: 1600 x 1200 \[100 %\]*'
xdotool key ctrl+0
wait_title_like 'Size: 1600 x 1200 \[37 %\]*'

# Ctrl+wheel 10 pixels left of where the yellow starts at 100 %: that
# point stays under the pointer, so at 150 % the yellow starts 5 pixels to
# its right.
xdotool key ctrl+1
wait_title_like 'Size: 1600 x 1200 \[100 %\]*'
sleep 0.3
x=$(edge_x 300)
echo "at 100 % the yellow starts at x $x"
[ -n "$x" ] || fail "no yellow in row 300"
move $((x - 10)) 300
xdotool keydown ctrl click 4 keyup ctrl
wait_title_like 'Size: 1600 x 1200 \[150 %\]*'
sleep 0.3
x150=$(edge_x 300)
echo "the yellow starts at x $x at 100 %, at $x150 at 150 %"
((x150 >= x + 3 && x150 <= x + 7)) || fail "Ctrl+wheel did not zoom about the pointer"

xdotool key ctrl+1
wait_title_like 'Size: 1600 x 1200 \[100 %\]*'
sleep 0.3
x0=$(edge_x 400)
# Middle-button drag 100 to the left: the picture follows.
move 500 300
xdotool mousedown 2
for step in 1 2 3 4 5; do move $((500 - 20 * step)) 300; done
xdotool mouseup 2
sleep 0.3
x1=$(edge_x 400)
# Space held, the left button drags 50 to the right.
move 300 300
xdotool keydown space mousedown 1
for step in 1 2 3 4 5; do move $((300 + 10 * step)) 300; done
xdotool mouseup 1 keyup space
sleep 0.3
x2=$(edge_x 400)
echo "edge: $x0, after the middle drag $x1, after Space+drag $x2"
((x1 == x0 - 100)) || fail "the middle-button drag did not pan ($x0 -> $x1)"
((x2 == x1 + 50)) || fail "Space+drag did not pan ($x1 -> $x2)"
[[ "$(title)" == 'Size: 1600 x 1200 [100 %] - quarters.png' ]] || fail "panning changed the picture: $(title)"

# The wheel scrolls the picture up.
y0=$(edge_y 700)
xdotool click 5
sleep 0.3
y1=$(edge_y 700)
shot scrolled
echo "rows: $y0, after a wheel notch $y1"
((y1 < y0)) || fail "the wheel did not scroll ($y0 -> $y1)"
echo "zoom by keys and Ctrl+wheel about the pointer, middle and Space drags and the wheel move the picture"
