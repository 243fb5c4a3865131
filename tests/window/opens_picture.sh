#!/usr/bin/env bash
# The real program in a real X server: started with a picture, its window
# shows the picture fitted and the caption reports both sizes.
# Usage: opens_picture.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
mervane=$1
work=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
# A red picture with a blue square in its top-left quarter.
convert -size 1600x1200 xc:'#ff0000' -fill '#0000ff' -draw 'rectangle 0,0 799,599' "$work/photo.jpg"
HOME=$work "$mervane" "$work/photo.jpg" &
pid=$!
title="Size: 1600 x 1200 [597 x 448]"
for _ in $(seq 1 50); do
  xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\"" && break
  sleep 0.2
done
xwininfo -root -tree | grep -F "\"$title\"" || { echo "no window titled '$title'"; exit 1; }
sleep 0.5
import -window root "$work/screen.png"
# Find the window's client area and check the colours the picture puts there.
geometry=$(xwininfo -name "$title" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
read -r wx wy <<<"$geometry"
pixel() { convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info:; }
blue=$(pixel $((wx + 2 + 100)) $((wy + 2 + 100)))
red=$(pixel $((wx + 2 + 500)) $((wy + 2 + 400)))
echo "top-left quarter: $blue, bottom-right: $red"
[[ $blue == *"srgb(0,0,25"* || $blue == "blue" ]] || { echo "expected blue, got $blue"; exit 1; }
[[ $red == *"srgb(25"*",0,0)"* || $red == *"srgb(254,0,0)"* || $red == "red" ]] || { echo "expected red, got $red"; exit 1; }
