#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The files around the picture: Page Down / Page Up step through the
# source's folder by name as a file manager sorts it (s2 before s10); a
# file that is no picture is refused with a message, changes nothing, and
# the next press goes past it. On closing the window's place and "Recent"
# are kept: the next start puts the window back where it was, and
# "Recent" in the picture's menu opens the last picture again. A place
# off every screen is not taken.
# Usage: folder_and_recent.sh MERVANE MERVANE_CONVERT   (run under xvfb-run)
set -euo pipefail
source "$(dirname "$0")/common.sh"
mkdir "$work/pictures"
for n in 1 2 10; do
  convert -size $((100 + n * 10))x100 xc:'#3366cc' "$work/pictures/s$n.png"
done
printf 'this is no picture' >"$work/pictures/s3.png"
printf 'notes' >"$work/pictures/s4.txt"
start_mervane "$1" "$work/pictures/s1.png"
wait_title 'Size: 110 x 100 [100 %] - s1.png'

# refused KEY: the key steps to s3.png, which is refused with a message,
# and the caption stays.
refused() {
  local before
  before=$(title)
  xdotool key "$1"
  wait_window Mervane >/dev/null || fail "no message for s3.png, which is no picture ($1)"
  shot "refused-$1"
  xdotool key Return
  sleep 0.5
  activate
  [ "$(title)" = "$before" ] || fail "after the refused s3.png the caption is '$(title)'"
}
xdotool key Next
wait_title 'Size: 120 x 100 [100 %] - s2.png'
refused Next
xdotool key Next
wait_title 'Size: 200 x 100 [100 %] - s10.png'
refused Prior
xdotool key Prior
wait_title 'Size: 120 x 100 [100 %] - s2.png'
shot stepped

# A new place, as the window manager gives it when the user moves and sizes it.
xdotool windowsize --sync "$window" 640 420
xdotool windowmove --sync "$window" 150 120
sleep 0.5
before=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')
stop_mervane
settings | grep -q '^Recent1=.*/pictures/s2.png' || fail "Recent1 is not s2.png: $(settings | grep Recent)"
settings | grep -q '^WindowWidth=640' || fail "the width is not kept: $(settings | grep Window)"

start_mervane "$1"
sleep 0.5
after=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')
[ "$after" = "$before" ] || fail "the window came back at $after, not at $before"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window does not stay on top"
shot restored

# "Recent" and "Stay on top" are the last items of the picture's menu.
click_client 300 200 3
xdotool key Up Up Right
sleep 0.5
shot recent-menu
xdotool key Return
wait_title 'Size: 120 x 100 [100 %] - s2.png'
stop_mervane

# A place off every screen: the window opens where it can be seen.
sed -i 's/^WindowLeft=.*/WindowLeft=-4000/; s/^WindowTop=.*/WindowTop=3000/' "$work/bin/mervane.dat"
start_mervane "$1"
read -r x y w h <<<"$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width/{w=$NF} /Height/{h=$NF} END{print x, y, w, h}')"
((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 1024)) || fail "the window is at $x,$y, off the screen"
[ "$w $h" = "640 420" ] || fail "the kept size $w x $h is not 640 x 420"
echo "stepped s1, s2, (s3 refused), s10 and back; place, Recent and stay on top kept"
