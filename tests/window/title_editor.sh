#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The title editor and the font dialog with real keys: the editor takes
# the keyboard (a space does not tick "View"), Enter keeps the text and
# Escape leaves the title as it was; the wheel changes the size; "Font"
# keeps the font's name when the user only presses OK, and its "Colour..."
# button sets the title's colour. All of it is in the settings after close.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/big.png" '#336699' 1600x1200
start_mervane "$1" "$work/big.png"
wait_title 'Size: 1600 x 1200 [37 %]'
unfold_toolbar
# Give "View" the keyboard focus, as a click on it does, and tick it again
# with the space bar (at 100 % the scroll bars narrow the window, and the
# bar wraps to two rows: the table's places no longer hold).
click_tool fitViewBox
sleep 0.3
xdotool key space
wait_title 'Size: 1600 x 1200 [37 %]'

# Double-click the label and type a title with a blank in it.
move 50 22
xdotool click --repeat 2 --delay 80 1
sleep 0.4
xdotool type --delay 30 "Big Sky"
shot typing
xdotool key Return
sleep 0.3
[ "$(title)" = 'Size: 1600 x 1200 [37 %] - big.png' ] || fail "a key reached the tool bar: $(title)"
# Escape leaves it.
move 50 22
xdotool click --repeat 2 --delay 80 1
sleep 0.4
xdotool type --delay 30 "Nothing"
xdotool key Escape
sleep 0.3

# Three notches of the wheel away from the user: 20 points become 23.
move 50 22
xdotool click 4 click 4 click 4
sleep 0.3

# "Font", then OK at once: nothing changes.
click_tool fontButton
wait_window Font >/dev/null || fail "the font dialog did not open"
sleep 0.5
shot font-dialog
xdotool key Return
sleep 0.5
# "Font" again: "Colour..." and the colour dialog's HTML field.
click_tool fontButton
wait_window Font >/dev/null || fail "the font dialog did not open again"
sleep 0.5
xdotool key alt+c
wait_window Colour >/dev/null || fail "the colour dialog did not open"
sleep 0.5
xdotool key alt+h ctrl+a
xdotool type "#ff0000"
shot colour-dialog
xdotool key Return
sleep 0.5
xdotool key Return
sleep 0.5
shot red-title
swatch=$(colour_at "$work/red-title.png" $((cx + $(tool_x titleColourSwatch))) $((cy + panel_y + 19)))
[ "$swatch" = "255,0,0" ] || fail "the font swatch is $swatch, not red"

stop_mervane
settings
grep -qx 'Text=Big Sky ' "$work/bin/mervane.dat" || fail "the title text was not kept"
grep -qx 'Name=Arial' "$work/bin/mervane.dat" || fail "the font name changed"
grep -qx 'Size=23' "$work/bin/mervane.dat" || fail "the wheel did not change the size"
grep -qx 'Color=255' "$work/bin/mervane.dat" || fail "the colour was not chosen"
echo "the editor, the wheel and the font dialog work"
