#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The save dialog's options with real keys: a quality typed is the JPEG's,
# is offered again, and a largest size gives a file at most that size and
# within a tenth of it; the choices are kept in the settings file.
set -euo pipefail
source "$(dirname "$0")/common.sh"
convert -seed 7 -size 1600x1200 plasma:fractal -blur 0x1 "$work/photo.bmp"
start_mervane "$1" "$work/photo.bmp"
wait_title_like 'Size: 1600 x 1200 \[*\]'

# save_with NAME KEYS...: "Save" from the picture's menu (fifth item), the
# keys in the dialog, then the name.
save_with() {
  local name=$1
  shift
  activate
  click_client 150 100 3
  xdotool key Down Down Down Down Down Return
  wait_window 'Save As' >/dev/null || fail "the save dialog did not open"
  sleep 0.5
  xdotool key "$@"
  sleep 0.8 # the estimate shows within half a second
  shot "dialog-$name"
  xdotool key alt+n ctrl+a
  xdotool type --delay 10 "$work/$name"
  xdotool key Return
  wait_file "$work/$name"
  sleep 0.3
}

save_with q40.jpg alt+q ctrl+a 4 0
quality=$(identify -format '%Q' "$work/q40.jpg")
echo "q40.jpg: quality $quality, $(stat -c %s "$work/q40.jpg") bytes"
[ "$quality" = 40 ] || fail "q40.jpg was written at quality $quality"

# The quality is offered again: nothing typed gives 40 once more.
save_with again.jpg Tab
[ "$(identify -format '%Q' "$work/again.jpg")" = 40 ] || fail "the quality was not kept"

# At most 150 KB: the best quality that fits.
save_with fit.jpg alt+m ctrl+a 1 5 0
size=$(stat -c %s "$work/fit.jpg")
echo "fit.jpg: $size bytes at quality $(identify -format '%Q' "$work/fit.jpg")"
[ "$size" -le 150000 ] || fail "fit.jpg has $size bytes, above 150 KB"
[ "$size" -ge 135000 ] || fail "fit.jpg has $size bytes, not within a tenth of 150 KB"

stop_mervane
grep -q '^Quality=40' "$work/bin/mervane.dat" || fail "no Quality=40 in the settings: $(settings)"
grep -q '^MaxKB=150' "$work/bin/mervane.dat" || fail "no MaxKB=150 in the settings: $(settings)"
grep -q '^Metadata=keep' "$work/bin/mervane.dat" || fail "no Metadata=keep in the settings: $(settings)"
echo "save options: quality, the kept choice and the largest size as asked"
