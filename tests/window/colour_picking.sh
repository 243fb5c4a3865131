#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Colour picking from the screen: press on the font swatch, drag over a red
# window of another program, release: the swatch and the title turn red.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/red.png" '#ff0000' 200x200
start_wm
display -geometry +1000+700 "$work/red.png" &
own_pids+=($!)
sleep 1.5
start_mervane "$1"
unfold_toolbar
# The title's colour swatch on the tool bar.
move "$(tool_x titleColourSwatch)" $((panel_y + 19))
xdotool mousedown 1
sleep 0.2
xdotool mousemove 1050 750
sleep 0.2
xdotool mousemove 1100 800
sleep 0.2
xdotool mouseup 1
sleep 0.5
shot picked
swatch=$(colour_at "$work/picked.png" $((cx + $(tool_x titleColourSwatch))) $((cy + panel_y + 19)))
echo "swatch: $swatch"
[ "$swatch" = "255,0,0" ] || fail "the swatch did not take the red"
# The title label (at 36, 17) is drawn in the picked colour.
reds=$(convert "$work/picked.png" -crop 300x40+$((cx + 36))+$((cy + 17)) -fill black +opaque '#ff0000' \
  -fill white -opaque '#ff0000' -format '%[fx:mean*w*h]' info:)
echo "red pixels in the title: $reds"
awk -v n="$reds" 'BEGIN { exit !(n > 20) }' || fail "the title is not red"
