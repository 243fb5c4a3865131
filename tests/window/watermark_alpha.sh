#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A PNG watermark with transparency, placed by the anchor "Bottom right"
# from its menu and blended at 60 %: every pixel of the saved picture under
# it is picture + (mark - picture) * 60 % * alpha, the transparent parts
# leave the picture as it was, and the preview looked as the result does.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/../support/blend.sh"
solid "$work/photo.bmp" 'rgb(40,120,200)' 700x420
# Clear ground, an opaque black bar, a half see-through red one, and a
# soft edge of every alpha.
convert -size 120x40 xc:none -fill black -draw 'rectangle 10,8 110,22' \
  -fill 'rgba(255,0,0,0.5)' -draw 'rectangle 10,26 110,31' \
  \( -size 100x4 gradient:white-black -alpha copy -fill white -colorize 100 \) -geometry +10+34 -compose over -composite \
  "$work/mark.png"
mkdir -p "$work/bin"; cp "$1" "$work/bin/mervane"
printf '[X]\nMark=%s\nTransp=60\n' "$work/mark.png" >"$work/bin/mervane.dat"
start_mervane "$1" "$work/photo.bmp"
wait_title 'Size: 700 x 420 [100 %]'
picture_origin 700 420
unfold_toolbar
click_tool watermarkToolChoice # "W'mark"
# Its menu: "Watermark place", the fifth item, then "Bottom right", the last.
click_client 60 80 3
xdotool key Down Down Down Down Down Right
sleep 0.3
xdotool key Down Down Down Down Down Down Down Down Down Return
sleep 0.5
# Bottom right, 20 pixels in: the watermark's top-left on the picture.
mx=$((700 - 120 - 20)); my=$((420 - 40 - 20))
move 700 440
sleep 0.3
shot preview
click_client $((px + mx + 60)) $((py + my + 15)) 3
xdotool key Down Return
sleep 0.5
# Set, the watermark in the picture shows alone, the tool still chosen.
move 700 440
sleep 0.5
shot set
click_tool titleToolChoice
move 700 440
sleep 0.5
shot blended
activate
xdotool key ctrl+s
wait_file "$work/photo[1].bmp"
sleep 0.3
cp "$work/photo[1].bmp" "$work/saved.bmp"
stop_mervane
grep -qx 'MarkAt=right-20,bottom-20' "$work/bin/mervane.dat" || fail "the watermark's place was not kept"

# The blend rule in whole numbers, each channel on the picture's colour.
bad=$(blend_misses "$work/mark.png" "$work/saved.bmp" 120x40+$mx+$my 60 40 120 200)
echo "pixels off the blend rule: $bad"
[ "$bad" -eq 0 ] || fail "the watermark did not blend by its alpha"
# Beside it the picture is untouched.
[ "$(colour_at "$work/saved.bmp" $((mx - 5)) $((my + 10)))" = "40,120,200" ] || fail "the picture changed beside the watermark"

# The preview looked as the result: the same pixels on the screen, give
# or take the rounding of the two blends.
convert "$work/preview.png" -crop 120x40+$((cx + px + mx))+$((cy + py + my)) +repage "$work/p.png"
convert "$work/blended.png" -crop 120x40+$((cx + px + mx))+$((cy + py + my)) +repage "$work/b.png"
differ=$(compare -metric AE -fuzz 2% "$work/p.png" "$work/b.png" null: 2>&1 || true)
echo "preview pixels unlike the result: $differ"
[ "${differ%% *}" -le 40 ] 2>/dev/null || fail "the preview did not show the watermark as blended"
convert "$work/set.png" -crop 120x40+$((cx + px + mx))+$((cy + py + my)) +repage "$work/s.png"
over=$(compare -metric AE "$work/s.png" "$work/b.png" null: 2>&1 || true)
echo "pixels where the set watermark's control still shows: $over"
[ "${over%% *}" = 0 ] || fail "after \"Set watermark\" its control still shows over the blended mark"
echo "a transparent PNG watermark blends by its alpha where its anchor puts it"
