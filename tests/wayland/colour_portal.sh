#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Colour picking anywhere on a Wayland desktop goes through the desktop's
# portal (here a stand-in on the session bus that answers with red): a
# click on the font swatch asks it, the swatch and the title turn red and
# the colour is kept. Natively and through XWayland (where the screen reads
# black and must not be used).
# Usage: colour_portal.sh MERVANE VIRTUAL_POINTER PORTAL_STANDIN MODE
set -euo pipefail
source "$(dirname "$0")/common.sh"
mode=$4
case $mode in
  native1) start_desktop 1 "$2" ;;
  xwayland) start_desktop 1 xwayland "$2" ;;
  *) fail "unknown mode $mode" ;;
esac
cp "$3" "$work/bin/portal_standin"
spawn "$work/portal.log" "$work/bin/portal_standin" '#ff0000'
own_pids+=("$spawned")
for _ in $(seq 1 50); do
  grep -q ready "$work/portal.log" 2>/dev/null && break
  sleep 0.1
done
grep -q ready "$work/portal.log" || fail "the portal stand-in did not start: $(cat "$work/portal.log")"

solid "$work/photo.png" '#3366cc' 600x400
start_mervane "$1" "$work/photo.png"
wait_title 'Size: 600 x 400 [100 %]'
move 700 430
sleep 0.5
unfold_toolbar
sleep 0.3
# The title's colour swatch.
click_tool titleColourSwatch
move 300 350
sleep 1
shot picked
grep -q PickColor "$work/portal.log" || fail "the portal was not asked"
parent=$(sed -n 's/^PickColor parent=//p' "$work/portal.log" | head -1)
echo "the portal was asked, for the window '$parent'"
if [ "$mode" = xwayland ]; then
  [[ "$parent" == x11:* ]] || fail "the X11 window was not named to the portal"
fi
swatch=$(colour_at "$work/picked.png" "$(tool_x titleColourSwatch)" $((panel_y + 19)))
echo "swatch: $swatch"
[ "$swatch" = "255,0,0" ] || fail "the swatch did not take the portal's red"
crop_client "$work/picked.png" 36 17 300 40 "$work/title.png"
reds=$(convert "$work/title.png" -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' -format '%[fx:mean*w*h]' info:)
echo "red pixels in the title: $reds"
awk -v n="$reds" 'BEGIN { exit !(n > 20) }' || fail "the title is not red"
stop_mervane
grep -qx 'Color=255' "$work/bin/mervane.dat" || fail "the picked colour was not kept"
echo "colour picking through the portal works ($mode)"
