#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Undoing an open brings back the picture with its source and its photo
# information: after opening street.jpg, then flower.jpg, "UNDO" makes
# Ctrl+S write street[1].jpg with the street's EXIF; Ctrl+Shift+Z and
# Ctrl+Y bring the flower back, Ctrl+Z takes it away again.
# Usage: undo_open.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -size 600x400 xc:'#3366cc' "$work/street.jpg"
convert -size 300x200 xc:'#ffcc00' "$work/flower.jpg"
exiftool -q -overwrite_original -Make=StreetCam "$work/street.jpg"
exiftool -q -overwrite_original -Make=FlowerCam "$work/flower.jpg"
start_mervane "$1" "$work/street.jpg"
wait_title 'Size: 600 x 400 [100 %]'

click_client 300 200 3
xdotool key Down Return
sleep 1
xdotool type --delay 20 "$work/flower.jpg"
xdotool key Return
wait_title 'Size: 300 x 200 [100 %]'

# "UNDO" is the sixth item of the picture's menu.
click_client 150 100 3
xdotool key Down Down Down Down Down Down Return
wait_title 'Size: 600 x 400 [100 %] - street.jpg'
xdotool key ctrl+s
sleep 1
[ ! -e "$work/flower[1].jpg" ] || fail "the street picture was saved as flower[1].jpg"
wait_file "$work/street[1].jpg"
[ "$(exiftool -s3 -Make "$work/street[1].jpg")" = StreetCam ] || fail "street[1].jpg does not carry the street's EXIF"

xdotool key ctrl+shift+z
wait_title 'Size: 300 x 200 [100 %] - flower.jpg'
xdotool key ctrl+z
wait_title 'Size: 600 x 400 [100 %] - street.jpg'
xdotool key ctrl+y
wait_title 'Size: 300 x 200 [100 %] - flower.jpg'
xdotool key ctrl+s
wait_file "$work/flower[1].jpg"
[ "$(exiftool -s3 -Make "$work/flower[1].jpg")" = FlowerCam ] || fail "flower[1].jpg does not carry the flower's EXIF"
echo "undo and redo of an open move the picture, its source and its EXIF together"
