#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The X11 clipboard with another program (xclip): pictures and copied file
# names arrive with Ctrl+V and, with watching on, by themselves; a picture
# copied by Mervane can be read by another program; Ctrl+C with no picture
# leaves the other program's clipboard alone.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/green.png" '#00ff00' 120x80
solid "$work/blue.bmp" '#0000ff' 90x70
start_mervane "$1"

# No picture yet: Ctrl+C keeps the text another program copied.
printf 'a text of the user' | clip text/plain
activate
xdotool key ctrl+c
sleep 0.5
[ "$(xclip -selection clipboard -o 2>/dev/null)" = "a text of the user" ] || fail "Ctrl+C emptied the clipboard"

clip image/png <"$work/green.png"
activate
xdotool key ctrl+v
wait_title 'Size: 120 x 80 [100 %]'

# A copied file name opens that file.
printf 'file://%s\n' "$work/blue.bmp" | clip text/uri-list
activate
xdotool key ctrl+v
wait_title 'Size: 90 x 70 [100 %]'

# What Mervane copies, another program reads.
xdotool key ctrl+c
sleep 0.5
xclip -selection clipboard -o -t image/png >"$work/out.png"
[ "$(identify -format '%w x %h' "$work/out.png")" = "90 x 70" ] || fail "copied picture not readable"

# Watching: a picture put on the clipboard arrives without a key.
unfold_toolbar
click_tool watchClipboardBox
clip image/png <"$work/green.png"
wait_title 'Size: 120 x 80 [100 %]'
echo "clipboard exchange works"
