#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A refused open changes nothing: "New image" on a file that is no picture
# shows the reader's reason, and the caption, the picture and its source
# stay, so Ctrl+S then writes the street picture beside its own file.
# Usage: refused_open.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -size 600x400 xc:'#3366cc' "$work/street.jpg"
printf 'this is no picture' >"$work/cut.jpg"
start_mervane "$1" "$work/street.jpg"
wait_title 'Size: 600 x 400 [100 %] - street.jpg'

# "New image" is the first item of the picture's menu.
click_client 300 200 3
xdotool key Down Return
sleep 1
xdotool type --delay 20 "$work/cut.jpg"
xdotool key Return
wait_window Mervane >/dev/null || fail "no message for a file that is no picture"
shot refused
xdotool key Return
sleep 0.5
activate
[ "$(title)" = 'Size: 600 x 400 [100 %] - street.jpg' ] || fail "after the refused open the caption is '$(title)'"

xdotool key ctrl+s
wait_file "$work/street[1].jpg"
[ ! -e "$work/cut[1].jpg" ] || fail "the street picture was saved as cut[1].jpg"
# (ImageMagick reads "[1]" in a name as a frame number.)
cp "$work/street[1].jpg" "$work/written.jpg"
[ "$(identify -format '%wx%h' "$work/written.jpg")" = 600x400 ] || fail "street[1].jpg is not the street picture"
echo "the refused open changed nothing; the quick save wrote street[1].jpg"
