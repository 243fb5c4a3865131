#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Opening: from the command line, the picture is shown fitted with both
# sizes in the caption; "New image" in the picture's menu opens the file
# dialog, and the file typed there replaces the picture.
# Usage: opens_picture.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
# A red picture with a blue square in its top-left quarter.
convert -size 1600x1200 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 0,0 799,599' "$work/photo.jpg"
solid "$work/green.png" '#00ff00' 300x200
start_mervane "$1" "$work/photo.jpg"
wait_title "Size: 1600 x 1200 [37 %]"
sleep 0.3
shot opened
blue=$(convert "$work/opened.png" -format "%[pixel:p{$((cx + 100)),$((cy + 100))}]" info:)
red=$(convert "$work/opened.png" -format "%[pixel:p{$((cx + 500)),$((cy + 400))}]" info:)
echo "top-left quarter: $blue, bottom-right: $red"
[[ $blue == *"srgb(0,0,25"* || $blue == "blue" ]] || fail "expected blue, got $blue"
[[ $red == *"srgb(25"*",0,0)"* || $red == *"srgb(254,0,0)"* || $red == "red" ]] || fail "expected red, got $red"

# "New image" is the first item of the picture's menu.
click_client 500 300 3
xdotool key Down Return
sleep 1
shot open-dialog
xdotool type --delay 20 "$work/green.png"
xdotool key Return
wait_title "Size: 300 x 200 [100 %]"
echo "opened from the command line and by New image"
