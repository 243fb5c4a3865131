#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cropping with the real mouse on a desktop whose window manager takes
# Alt+drag: Shift+drag shows the dotted rectangle while dragging and the
# selection's size in the caption; Enter crops; "UNDO" takes it back.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Blue on the left half, yellow on the right.
convert -size 600x400 xc:'#3366cc' -fill '#ffcc00' -draw 'rectangle 300,0 599,399' "$work/photo.png"
start_mervane "$1" "$work/photo.png"
wait_title 'Size: 600 x 400 [100 %]'

move 100 100
xdotool keydown shift mousedown 1
for step in 1 2 3 4; do
  move $((100 + 25 * step)) $((100 + 30 * step))
done
sleep 0.4
shot mid-drag
caption=$(title)
# The rectangle's top edge runs over the blue half: its pixels are not blue.
marked=$(convert "$work/mid-drag.png" -crop 90x1+$((cx + 105))+$((cy + 100)) -fill black -opaque '#3366cc' \
  -fill white +opaque black -format '%[fx:mean]' info:)
xdotool mouseup 1 keyup shift
sleep 0.3
echo "caption while dragging: $caption; share of the top edge drawn: $marked"
[ "$caption" = "100 x 120" ] || fail "caption while dragging is '$caption'"
awk -v m="$marked" 'BEGIN { exit !(m > 0.3) }' || fail "no selection rectangle on screen while dragging"
# The selection stays until Enter crops to it.
xdotool key Return
wait_title "$work/photo.png"

# The cropped picture, read back through the clipboard.
xdotool key ctrl+c
sleep 0.5
xclip -selection clipboard -o -t image/png >"$work/cropped.png"
size=$(identify -format '%w x %h' "$work/cropped.png")
[ "$size" = "100 x 120" ] || fail "the cropped picture is $size"
[ "$(colour_at "$work/cropped.png" 50 60)" = "51,102,204" ] || fail "the crop is not the blue part"

# "UNDO" is the sixth item of the picture's menu.
click_client 300 200 3
xdotool key Down Down Down Down Down Down Return
wait_title 'Size: 600 x 400 [100 %]'
echo "Shift+drag selects with the rectangle shown, Enter crops; undo takes it back"
