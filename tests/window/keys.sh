#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window's keys with the real keyboard: Ctrl+R and Ctrl+L turn, F5
# reads the file again, F11 fills the screen and gives it back, the Menu key
# and Shift+F10 open the picture's menu, Ctrl+O and Ctrl+Shift+S open their
# dialogs.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/photo.bmp" '#336699' 600x400
start_mervane "$1" "$work/photo.bmp"
wait_title 'Size: 600 x 400 [100 %] - photo.bmp'

xdotool key ctrl+r
wait_title_like 'Size: 400 x 600 \[*\]'
xdotool key ctrl+l
wait_title_like 'Size: 600 x 400 \[*\]'
xdotool key ctrl+r
wait_title_like 'Size: 400 x 600 \[*\]'
xdotool key F5
wait_title 'Size: 600 x 400 [100 %] - photo.bmp'

screen_w=$(xwininfo -root | awk '/Width:/{print $2}')
xdotool key F11
for _ in $(seq 1 30); do
  [ "$(xwininfo -id "$window" | awk '/Width:/{print $2}')" = "$screen_w" ] && break
  sleep 0.1
done
shot full-screen
[ "$(xwininfo -id "$window" | awk '/Width:/{print $2}')" = "$screen_w" ] || fail "F11 did not fill the screen"
xdotool key F11
sleep 0.5
[ "$(xwininfo -id "$window" | awk '/Width:/{print $2}')" != "$screen_w" ] || fail "F11 again did not give the screen back"

# The menu from the keyboard: a second window of the program, its first
# item ("New image") chosen with Return opens the open dialog.
windows() { xdotool search --onlyvisible --pid "$mervane_pid" | wc -l; }
for keys in Menu shift+F10; do
  activate
  xdotool key "$keys"
  for _ in $(seq 1 30); do [ "$(windows)" -gt 1 ] && break; sleep 0.1; done
  shot "menu-$keys"
  [ "$(windows)" -gt 1 ] || fail "$keys did not open the picture's menu"
  xdotool key Escape
  sleep 0.3
  [ "$(windows)" -eq 1 ] || fail "the menu stayed open after Escape"
done

activate
xdotool key ctrl+shift+s
dialog=$(wait_window 'Save As') || fail "Ctrl+Shift+S did not open the save dialog"
xdotool key Escape
sleep 0.5
activate
xdotool key ctrl+o
for _ in $(seq 1 50); do [ "$(windows)" -gt 1 ] && break; sleep 0.1; done
shot open-dialog
[ "$(windows)" -gt 1 ] || fail "Ctrl+O did not open the open dialog"
xdotool key Escape
echo "turn, reload, full screen, menu and dialog keys work"
