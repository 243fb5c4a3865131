#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A picture smaller than the window is shown in its middle, with grey
# margins of equal width on each side; a Shift+drag begun in the margin
# crops from the picture's corner.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Blue with a red 10 x 10 corner at the top left.
convert -size 200x100 xc:'#3366cc' -fill '#ff0000' -draw 'rectangle 0,0 9,9' "$work/photo.png"
start_mervane "$1" "$work/photo.png"
wait_title 'Size: 200 x 100 [100 %]'
sleep 0.3
shot centred
# The client area and, in it, where the picture is drawn (blue and red).
picture_origin 200 100
expected="$px $py"
box=$(convert "$work/centred.png" -crop "${cw}x${ch}+$cx+$cy" +repage \
  -fill black -opaque '#3366cc' -opaque '#ff0000' -fill white +opaque black -negate -trim -format '%w %h %X %Y' info:)
read -r pw ph px py <<<"$box"
px=${px#+}; py=${py#+}
echo "client ${cw}x${ch}, picture drawn ${pw}x${ph} at $px,$py"
[ "$pw $ph" = "200 100" ] || fail "the picture is drawn ${pw}x${ph}"
[ "$(colour_at "$work/centred.png" $((cx + px + 2)) $((cy + py + 2)))" = "255,0,0" ] || fail "the red corner is not at $px,$py"
[ "$px $py" = "$expected" ] || fail "the picture is drawn at $px,$py, not $expected"
left=$px; right=$((cw - px - pw))
[ $((left - right)) -ge -1 ] && [ $((left - right)) -le 1 ] || fail "margins left $left, right $right"
top=$py; bottom=$((ch - py - ph))
[ $((top - bottom)) -ge -1 ] && [ $((top - bottom)) -le 1 ] || fail "margins top $top, bottom $bottom"

# From the grey margin above and left of the picture to 50, 40 on it.
move $((px - 30)) $((py - 20))
xdotool keydown shift mousedown 1
for step in 1 2 3 4; do
  move $((px - 30 + 20 * step)) $((py - 20 + 15 * step))
done
sleep 0.3
caption=$(title)
xdotool mouseup 1 keyup shift
sleep 0.3
xdotool key Return
[ "$caption" = "50 x 40" ] || fail "caption while dragging from the margin is '$caption'"
wait_title "$work/photo.png"
xdotool key ctrl+c
sleep 0.5
xclip -selection clipboard -o -t image/png >"$work/cropped.png"
[ "$(identify -format '%w x %h' "$work/cropped.png")" = "50 x 40" ] || fail "the cropped picture is not 50 x 40"
[ "$(colour_at "$work/cropped.png" 1 1)" = "255,0,0" ] || fail "the crop does not start at the picture's corner"
echo "a small picture is centred; a crop begun in the margin starts at its corner"
