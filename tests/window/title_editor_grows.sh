#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The title editor with a long title: it widens as the text grows, its
# first letter staying where the label showed it. After "Set text" the
# label steps aside: the screen shows the title set into the picture and
# nothing over it, the same pixels as the label alone once the set is
# taken back.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/white.bmp" white 600x400
start_mervane "$1" "$work/white.bmp"
wait_title 'Size: 600 x 400 [100 %]'

# ink_box FILE: "x0 y0 x1 y1" of the dark lettering in the client area
# above the tool bar.
ink_box() {
  local box w h x y rest
  box=$(convert "$1" -crop "700x170+$cx+$cy" +repage -colorspace gray -threshold 60% -format '%@' info:)
  w=${box%%x*}; rest=${box#*x}; h=${rest%%+*}; rest=${rest#*+}; x=${rest%%+*}; y=${rest#*+}
  echo "$x $y $((x + w)) $((y + h))"
}

# The label onto the picture, then its lettering.
move 50 30
xdotool mousedown 1
move 100 60
move 150 90
xdotool mouseup 1
move 700 430
sleep 0.5
shot label
read -r lx0 _ lx1 _ < <(ink_box "$work/label.png")

move 150 90
xdotool click --repeat 2 --delay 80 1
sleep 0.4
xdotool key End
xdotool type --delay 20 " over the high pass at dawn"
move 700 430
sleep 0.4
shot typing
read -r ex0 _ ex1 _ < <(ink_box "$work/typing.png")
echo "label lettering $lx0-$lx1, while typing $ex0-$ex1"
[ $((ex0 - lx0)) -le 1 ] && [ $((lx0 - ex0)) -le 1 ] || fail "the editor's text is not where the label showed it"
[ "$ex1" -gt $((lx1 + 150)) ] || fail "the editor did not widen with the text"
xdotool key Return
sleep 0.3

# "Set text", the first item of the label's menu.
click_client 160 95 3
xdotool key Down Return
move 700 430
sleep 0.5
shot set
activate
xdotool key ctrl+z
move 700 430
sleep 0.5
shot undone
[[ "$(title)" == 'Size: 600 x 400 [100 %]'* ]] || fail "the set was not taken back"
convert "$work/set.png" -crop "700x170+$cx+$cy" +repage "$work/set-part.png"
convert "$work/undone.png" -crop "700x170+$cx+$cy" +repage "$work/undone-part.png"
differ=$(compare -metric AE "$work/set-part.png" "$work/undone-part.png" null: 2>&1 || true)
echo "pixels unlike the label alone after the set: $differ"
[ "${differ%% *}" -le 4 ] 2>/dev/null || fail "the label was drawn over the title set"
echo "the editor widens with its text and the label steps aside after \"Set text\""
