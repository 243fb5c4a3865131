#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A phone's portrait photo, stored sideways with EXIF orientation 6, opens
# upright: the caption gives the upright size and the sky is at the top.
# The same pixels without the orientation tag show as they are stored.
# Usage: sideways_photo.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
command -v exiftool >/dev/null || fail "exiftool (libimage-exiftool-perl) is needed"
# The scene as it was seen: sky over grass, 300 x 400, a sun top left.
convert -size 300x200 xc:'#3080ff' -size 300x200 xc:'#20a020' -append \
  -fill '#ffe000' -draw 'circle 70,70 70,30' "$work/scene.png"
# As the phone stores it: the sensor's rows, turned a quarter to the left.
convert "$work/scene.png" -rotate -90 -quality 95 "$work/sideways.jpg"
exiftool -q -overwrite_original -Orientation#=6 -Make=Mervane -Model=Phone "$work/sideways.jpg"
cp "$work/sideways.jpg" "$work/untagged.jpg"
exiftool -q -overwrite_original -Orientation#=1 "$work/untagged.jpg"

start_mervane "$1" "$work/untagged.jpg"
wait_title "Size: 400 x 300 [100 %]"
sleep 0.3
shot as-stored

stop_mervane
start_mervane "$1" "$work/sideways.jpg"
wait_title "Size: 300 x 400 [100 %]"
sleep 0.3
shot upright
picture_origin 300 400
sky=$(colour_at "$work/upright.png" $((cx + px + 250)) $((cy + py + 100)))
grass=$(colour_at "$work/upright.png" $((cx + px + 150)) $((cy + py + 350)))
sun=$(colour_at "$work/upright.png" $((cx + px + 70)) $((cy + py + 70)))
echo "sky $sky, grass $grass, sun $sun"
IFS=, read -r r g b <<<"$sky"; ((b > 200 && r < 100)) || fail "expected sky at the top, got $sky"
IFS=, read -r r g b <<<"$grass"; ((g > 120 && r < 80 && b < 80)) || fail "expected grass at the bottom, got $grass"
IFS=, read -r r g b <<<"$sun"; ((r > 200 && g > 180 && b < 80)) || fail "expected the sun top left, got $sun"
echo "the sideways photo opened upright"
