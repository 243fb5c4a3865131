#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saving a picture that takes seconds to write: the window goes on
# repainting and its status line counts the seconds while the file is
# written (two screenshots taken during the save differ, and only in the
# status line's row), then the file is there, whole.
# Usage: busy_save.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Noise: 48 megapixels that deflate slowly, seconds of PNG writing.
convert -size 8000x6000 xc:gray +noise Random -quality 92 "$work/noise.jpg"

# On one core, as on a small machine: with many, the save is over before
# it can be watched.
mervane_launcher="taskset -c 0"
start_mervane "$1" "$work/noise.jpg"
wait_title_like 'Size: 8000 x 6000 \[*\]'
sleep 1
shot before

# "Save" from the picture's menu (its fifth item), a name typed with .png.
click_client 150 100 3
xdotool key Down Down Down Down Down Return
dialog=$(wait_window 'Save As') || fail "the save dialog did not open"
xdotool key ctrl+a
xdotool type --delay 20 "$work/out.png"
xdotool key Return
# Screenshots until the file is there: the first two taken while it was
# being written are compared.
sleep 0.1
shots=0
start=$(date +%s%N)
while [ ! -e "$work/out.png" ] && ((shots < 40)); do
  shots=$((shots + 1))
  shot "during-$shots"
  sleep 0.25
done
echo "the save took about $((($(date +%s%N) - start) / 1000000 + 100)) ms; $shots screenshots during it"
((shots >= 2)) || fail "the save ended too soon to be watched ($shots screenshots)"

# The window's own area in the screenshots.
read -r ww wh < <(xwininfo -id "$window" | awk '/Width:/{w=$NF} /Height:/{h=$NF} END{print w, h}')
crop() { convert "$work/$1.png" -crop "${ww}x$wh+$cx+$cy" +repage "$work/$1-window.png"; }
crop during-1
crop during-2
# Where the two differ: the status line, and nothing else.
difference="$work/during-1-window.png $work/during-2-window.png -compose difference -composite -colorspace gray -threshold 0"
changed=$(convert $difference -format '%[fx:round(mean*w*h)]' info:)
box=$(convert $difference -format '%@' info:)
echo "pixels changed between the screenshots: $changed, within $box of the ${ww}x$wh window"
((changed > 0)) || fail "the window did not change while saving: no counting status line"
box_height=$(sed -E 's/^[0-9]+x([0-9]+).*/\1/' <<<"$box")
((box_height < 40)) || fail "more than the status line changed while saving ($box)"

for _ in $(seq 1 300); do
  [ -e "$work/out.png" ] && break
  sleep 0.1
done
[ -e "$work/out.png" ] || fail "out.png was not written"
sleep 0.5
size=$(identify -format '%wx%h' "$work/out.png")
[ "$size" = 8000x6000 ] || fail "out.png is $size"
shot after
echo "the window counted the seconds while the picture was saved"
