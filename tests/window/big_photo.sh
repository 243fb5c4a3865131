#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A 24-megapixel JPEG named on the command line: the caption gives its whole
# size as soon as the window shows it, and a turn clicked at once acts on the
# whole picture (the sky, at the top, goes to the right).
# Usage: big_photo.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
# Sky over grass, 6000 x 4000.
convert -size 6000x2000 xc:'#3080ff' -size 6000x2000 xc:'#20a020' -append -quality 90 "$work/big.jpg"

start_mervane "$1" "$work/big.jpg"
wait_title_like 'Size: 6000 x 4000 \[*\]'
echo "caption at once: $(title)"
shot first-paint

unfold_toolbar
click_tool turnRightButton
wait_title_like 'Size: 4000 x 6000 \[*\]'
echo "after the turn: $(title)"
sleep 0.3
shot turned
# The shown size from the caption's zoom.
percent=$(title | sed -E 's/.*\[([0-9]+) %\].*/\1/')
vw=$((4000 * percent / 100)); vh=$((6000 * percent / 100))
picture_origin "$vw" "$vh"
right=$(colour_at "$work/turned.png" $((cx + px + vw * 3 / 4)) $((cy + py + vh / 4)))
left=$(colour_at "$work/turned.png" $((cx + px + vw / 4)) $((cy + py + vh / 4)))
echo "left $left, right $right"
IFS=, read -r r g b <<<"$right"; ((b > 200 && r < 100)) || fail "expected the sky on the right, got $right"
IFS=, read -r r g b <<<"$left"; ((g > 120 && r < 80 && b < 80)) || fail "expected the grass on the left, got $left"
echo "the big photo opened at once and turned whole"
