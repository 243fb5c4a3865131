#!/usr/bin/env bash
# Colour picking from the screen: press on the font swatch, drag over a red
# window of another program, release: the swatch and the title turn red.
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -size 200x200 xc:'#ff0000' "$work/red.png"
display -geometry +1000+700 "$work/red.png" &
viewer=$!
trap 'kill $viewer 2>/dev/null; cleanup' EXIT
sleep 1.5
start_mervane "$1"
unfold_toolbar
# Shape5 lies at (85, 10) on the tool bar, 19 x 19.
xdotool mousemove --sync $((cx + 94)) $((cy + panel_y + 19)) mousedown 1
sleep 0.2
xdotool mousemove --sync 1050 750
sleep 0.2
xdotool mousemove --sync 1100 800
sleep 0.2
xdotool mouseup 1
sleep 0.5
swatch=$(screen_pixel $((cx + 94)) $((cy + panel_y + 19)))
echo "swatch: $swatch"
[[ $swatch == "srgb(255,0,0)" || $swatch == "red" ]] || { echo "the swatch did not take the red"; exit 1; }
# The title label (at 36, 17) is drawn in the picked colour.
import -window root -crop 300x40+$((cx + 36))+$((cy + 17)) "$work/title.png"
reds=$(convert "$work/title.png" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' -format '%[fx:mean*w*h]' info:)
echo "red pixels in the title: $reds"
awk -v n="$reds" 'BEGIN { exit !(n > 20) }' || { echo "the title is not red"; exit 1; }
