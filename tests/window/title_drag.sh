#!/usr/bin/env bash
# Drag the title label with the real mouse and set the title from its menu:
# the lettering lands in the picture where the label was dropped.
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -size 600x400 xc:white "$work/white.bmp"
start_mervane "$1" "$work/white.bmp"
wait_title 'Size: 600 x 400 [600 x 400]'
# The label starts at (36, 17); grab it and drop it 150 pixels right, 200 down.
xdotool mousemove --sync $((cx + 50)) $((cy + 30)) mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove --sync $((cx + 50 + 30 * step)) $((cy + 30 + 40 * step)); sleep 0.05
done
xdotool mouseup 1
sleep 0.3
# Its menu: "Set text" is the first item shown for the label.
xdotool mousemove --sync $((cx + 200)) $((cy + 230)) click 3
sleep 0.5
xdotool key Down Return
sleep 0.5
# Move the label away again and look at the picture under its old place.
xdotool mousemove --sync $((cx + 200)) $((cy + 230)) mousedown 1 mousemove --sync $((cx + 200)) $((cy + 380)) mouseup 1
sleep 0.5
import -window root -crop 300x40+$((cx + 186))+$((cy + 217)) "$work/title.png"
dark=$(convert "$work/title.png" -colorspace gray -threshold 80% -negate -format '%[fx:mean*w*h]' info:)
echo "lettering pixels: $dark"
awk -v n="$dark" 'BEGIN { exit !(n > 50) }' || { echo "no title in the picture"; exit 1; }
