#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The watermark tool with the real mouse: choose "W'mark", drag the
# watermark into place, "Set watermark" from its menu blends it into the
# picture there; the blend percentage and the frame width typed into their
# fields, and the resize limit, are in the settings after a restart.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/white.bmp" white 700x420
# A watermark: black lettering-like bars on a white ground (white is its
# transparent colour).
convert -size 120x40 xc:white -fill black -draw 'rectangle 10,10 110,30' "$work/mark.bmp"
printf '[X]\nMark=%s\n' "$work/mark.bmp" >"$work/settings.dat"
mkdir -p "$work/bin"; cp "$1" "$work/bin/mervane"; cp "$work/settings.dat" "$work/bin/mervane.dat"
start_mervane "$1" "$work/white.bmp"
wait_title 'Size: 700 x 420 [100 %]'
unfold_toolbar
click_tool watermarkToolChoice # "W'mark"
# The blend percentage: 60.
click_tool blendPercent
xdotool key ctrl+a
xdotool type 60
xdotool key Tab
# Drag the watermark (at 32, 64) 300 pixels right and 200 down.
move 60 80
xdotool mousedown 1
for step in 1 2 3; do move $((60 + 100 * step)) $((80 + 66 * step)); done
move 360 280
xdotool mouseup 1
sleep 0.3
# Its menu: "Set watermark" is its first item.
click_client 360 280 3
xdotool key Down Return
sleep 0.5
# Back to the text tool: the watermark control hides, the picture shows.
click_tool titleToolChoice
sleep 0.3
shot blended
inside=$(colour_at "$work/blended.png" $((cx + 332 + 60)) $((cy + 264 + 20)))
outside=$(colour_at "$work/blended.png" $((cx + 600)) $((cy + 80)))
echo "under the watermark: $inside, elsewhere: $outside"
[ "$outside" = "255,255,255" ] || fail "the picture changed away from the watermark"
[ "$inside" != "255,255,255" ] || fail "the watermark was not blended in"
[ "$inside" != "0,0,0" ] || fail "the watermark was not blended by a percentage"

# The frame width, then a restart: the settings come back.
click_tool frameWidth
xdotool key ctrl+a
xdotool type 12
xdotool key Tab
stop_mervane
grep -qx 'Transp=60' "$work/bin/mervane.dat" || fail "the blend percentage was not kept"
grep -qx 'Border_Width=12' "$work/bin/mervane.dat" || fail "the frame width was not kept"
start_mervane "$1"
stop_mervane
settings
grep -qx 'Transp=60' "$work/bin/mervane.dat" || fail "the blend percentage was not read back"
grep -qx 'Border_Width=12' "$work/bin/mervane.dat" || fail "the frame width was not read back"
grep -qx "Mark=$work/mark.bmp" "$work/bin/mervane.dat" || fail "the watermark file was not kept"
echo "the watermark tool works and the settings survive a restart"
