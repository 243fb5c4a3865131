#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The save dialog with real keys: the type chosen in the dialog gives the
# extension of a name typed without one; a typed ".jpeg" is JPEG; a name
# with an extension no writer has gets a message and no file.
set -euo pipefail
source "$(dirname "$0")/common.sh"
solid "$work/photo.bmp" '#336699' 300x200
start_mervane "$1" "$work/photo.bmp"
wait_title 'Size: 300 x 200 [100 %]'

# save_as NAME [TYPE_STEPS]: "Save" from the picture's menu (fifth item),
# optionally moves down the dialog's type list, then types the name.
save_as() {
  click_client 150 100 3
  xdotool key Down Down Down Down Down Return
  sleep 1
  [ "$(xdotool search --onlyvisible --pid "$mervane_pid" | wc -l)" -ge 2 ] || fail "the save dialog did not open"
  if [ "${2:-0}" -gt 0 ]; then
    # "Files of type" lies above the save options along the dialog's
    # bottom edge: open its list, go down to the type, take it, and come
    # back to the name.
    local dialog
    dialog=$(wait_window 'Save As') || fail "no window titled Save As"
    local x y w h
    read -r x y w h < <(xwininfo -id "$dialog" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
      /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
    xdotool mousemove $((x + w / 2)) $((y + h - 85)) click 1
    sleep 0.5
    for _ in $(seq 1 "$2"); do xdotool key Down; done
    xdotool key Return
    sleep 0.3
    xdotool key alt+n
  fi
  xdotool key ctrl+a
  xdotool type --delay 20 "$work/$1"
  shot "dialog-$1"
  xdotool key Return
  sleep 1
}

# name, type steps (All, GIF, JPEG, PNG, BMP, EMF), file written, its magic bytes
while read -r name steps written magic; do
  save_as "$name" "$steps"
  [ -e "$work/$written" ] || fail "typing $name wrote no $written"
  head -c 4 "$work/$written" | od -An -tx1 | tr -d ' \n' | grep -q "^$magic" || fail "$written is not the right type"
  echo "$name -> $written"
done <<'TABLE'
cropped 3 cropped.png 89504e47
holiday.jpeg 0 holiday.jpeg ffd8ff
plain 0 plain.jpg ffd8ff
TABLE

# An extension no writer has: a message, and nothing written.
save_as out.tif
message=$(wait_window Mervane) || fail "no message for .tif"
shot tif-message
xdotool key Return
sleep 0.5
[ ! -e "$work/out.tif" ] || fail "out.tif was written"
ls "$work" | grep -q '^out' && fail "a file was written for out.tif"
echo "the save dialog follows the chosen type"
