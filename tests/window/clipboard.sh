#!/usr/bin/env bash
# The X11 clipboard with another program: pictures and copied file names
# arrive with Ctrl+V and, with watching on, by themselves; a picture copied
# by Mervane can be read by another program.
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -size 120x80 xc:'#00ff00' "$work/green.png"
convert -size 90x70 xc:'#0000ff' "$work/blue.bmp"
start_mervane "$1"

clip image/png <"$work/green.png"
xdotool key --window "$window" ctrl+v
wait_title 'Size: 120 x 80 [120 x 80]'

# A copied file name opens that file.
printf 'file://%s\n' "$work/blue.bmp" | clip text/uri-list
xdotool key --window "$window" ctrl+v
wait_title 'Size: 90 x 70 [90 x 70]'

# What Mervane copies, another program reads.
xdotool key --window "$window" ctrl+c
sleep 0.5
xclip -selection clipboard -o -t image/png >"$work/out.png"
[ "$(identify -format '%w x %h' "$work/out.png")" = "90 x 70" ] || { echo "copied picture not readable"; exit 1; }

# Watching: a picture put on the clipboard arrives without a key.
unfold_toolbar
click_client 660 $((panel_y + 19))
clip image/png <"$work/green.png"
wait_title 'Size: 120 x 80 [120 x 80]'
echo "clipboard exchange works"
