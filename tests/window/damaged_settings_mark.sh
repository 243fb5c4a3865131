#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A watermark file named in the settings that cannot be read: the program
# says so when it starts, then opens the picture it was given with every
# other setting read, and closing keeps them all.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/white.bmp" white 300x200
printf 'BM%040d' 0 >"$work/mark.bmp"   # a bitmap header and nothing after it
mkdir -p "$work/bin"; cp "$1" "$work/bin/mervane"
printf '[X]\nText=Hello\nMark=%s\nResize=640\nTransp=55\nBorder_Width=9\n' "$work/mark.bmp" >"$work/bin/mervane.dat"
start_mervane "$1" "$work/white.bmp"
# The first window is the message about the watermark.
[ "$(title)" = Mervane ] || fail "the first window is '$(title)', not the message"
shot message
xdotool key Return
sleep 0.5
find_window
wait_title 'Size: 300 x 200 [100 %]'
shot opened
stop_mervane
settings
for line in 'Text=Hello ' "Mark=$work/mark.bmp" 'Resize=640' 'Transp=55' 'Border_Width=9'; do
  grep -qxF "$line" "$work/bin/mervane.dat" || fail "the settings lost '$line'"
done
echo "a damaged watermark is reported and every other setting is kept"
