#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A crop held to the 3:2 kept in the settings file, with the real mouse and
# keys: Shift+drag selects, the selection stays with its handles, thirds and
# the crop bar; the corner handle widens it at 3:2; Enter crops it, one
# picture of the size shown. Escape drops a selection and changes nothing.
# Usage: crop_handles.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Blue at the top left, yellow at the top right, red below.
convert -size 600x400 xc:'#3366cc' -fill '#ffcc00' -draw 'rectangle 300,0 599,199' \
  -fill '#cc3333' -draw 'rectangle 0,200 599,399' "$work/photo.png"
mkdir -p "$work/bin"
printf '[X]\nCropAspect=3:2 landscape\n' >"$work/bin/mervane.dat"
start_mervane "$1" "$work/photo.png"
wait_title 'Size: 600 x 400 [100 %]'
picture_origin 600 400

# drag X1 Y1 X2 Y2 [KEY]: a drag over the picture in four steps,
# with KEY (shift) held, or none.
drag() {
  move $(($1 + px)) $(($2 + py))
  [ -n "${5:-}" ] && xdotool keydown "$5"
  xdotool mousedown 1
  for step in 1 2 3 4; do
    move $((px + $1 + ($3 - $1) * step / 4)) $((py + $2 + ($4 - $2) * step / 4))
  done
  sleep 0.2
  xdotool mouseup 1
  [ -n "${5:-}" ] && xdotool keyup "$5"
  sleep 0.3
}

# copied NAME: the picture copied with Ctrl+C, read back as $work/NAME.png; prints its size.
copied() {
  xdotool key ctrl+c
  sleep 0.5
  xclip -selection clipboard -o -t image/png >"$work/$1.png"
  identify -format '%w x %h' "$work/$1.png"
}

# Under 3:2 the drag to (400, 240) selects (100, 50)-(400, 250).
drag 100 50 400 240 shift
[ "$(title)" = "300 x 200" ] || fail "the 3:2 selection is '$(title)'"
# The bottom-right handle, dragged without a key, keeps 3:2.
drag 400 250 460 270
[ "$(title)" = "360 x 240" ] || fail "after the handle the selection is '$(title)'"
shot selected
# The handle at the corner (460, 290) is a white square; the thirds line at
# x = 220 is drawn over the blue; the bar lies at the foot of the window.
[ "$(colour_at "$work/selected.png" $((cx + px + 460)) $((cy + py + 290)))" = "255,255,255" ] ||
  fail "no handle at the selection's corner"
[ "$(colour_at "$work/selected.png" $((cx + px + 220)) $((cy + py + 120)))" != "51,102,204" ] ||
  fail "no thirds line in the selection"
[ "$(colour_at "$work/selected.png" $((cx + px + 250)) $((cy + py + 50)))" != "51,102,204" ] ||
  fail "no dashed edge at the selection's top"

xdotool key Return
wait_title "$work/photo.png"
size=$(copied cropped)
[ "$size" = "360 x 240" ] || fail "the crop is $size"
# Its picture pixels (110, 60), (450, 60) and (110, 280): blue, yellow, red.
[ "$(colour_at "$work/cropped.png" 10 10)" = "51,102,204" ] || fail "the crop's top left is not the blue part"
[ "$(colour_at "$work/cropped.png" 350 10)" = "255,204,0" ] || fail "the crop's top right is not the yellow part"
[ "$(colour_at "$work/cropped.png" 10 230)" = "204,51,51" ] || fail "the crop's foot is not the red part"
xdotool key ctrl+0
wait_title 'Size: 360 x 240 [100 %]'
picture_origin 360 240
shot cropped

# Escape drops a new selection: no overlay, no change, the caption again.
drag 20 20 200 140 shift
[ "$(title)" = "180 x 120" ] || fail "the second selection is '$(title)'"
xdotool key Escape
wait_title 'Size: 360 x 240 [100 %]'
shot dropped
[ "$(colour_at "$work/dropped.png" $((cx + px + 20)) $((cy + py + 20)))" = "51,102,204" ] ||
  fail "the dropped selection's handle is still drawn"
[ "$(copied after)" = "360 x 240" ] || fail "Escape changed the picture"
stop_mervane
grep -q '^CropAspect=3:2 landscape' "$work/bin/mervane.dat" || fail "the aspect was not kept: $(settings)"
echo "a 3:2 selection, widened by its handle, cropped with Enter; Escape dropped one"
