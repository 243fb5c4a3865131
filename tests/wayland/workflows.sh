#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The everyday workflows on a Wayland desktop, with real input through the
# compositor: open, Shift+drag crop with the rectangle shown, undo, turn,
# the title editor, Ctrl+C/Ctrl+V with another program, colour picking
# (no portal: from the window itself, with the status line saying so), the
# save dialog and Ctrl+S.
# Usage: workflows.sh MERVANE VIRTUAL_POINTER MODE, MODE one of native1
# (native Wayland, scale 1), native2 (scale 2), xwayland (X11 through XWayland).
set -euo pipefail
source "$(dirname "$0")/common.sh"
mode=$3
case $mode in
  native1) start_desktop 1 "$2" ;;
  native2) start_desktop 2 "$2" ;;
  xwayland) start_desktop 1 xwayland "$2" ;;
  *) fail "unknown mode $mode" ;;
esac
# Blue on the left half, yellow on the right; at 100 % one picture pixel
# is one device pixel, so at scale 2 the photo is twice as large to cover
# the same part of the window, and a drag covers twice its pixels.
pw=$((600 * scale)) ph=$((400 * scale))
convert -size ${pw}x$ph xc:'#3366cc' -fill '#ffcc00' -draw "rectangle $((pw / 2)),0 $((pw - 1)),$((ph - 1))" "$work/photo.png"
start_mervane "$1" "$work/photo.png"
wait_title "Size: $pw x $ph [100 %]"
shot opened
[ "$(colour_at "$work/opened.png" 100 100)" = "51,102,204" ] || fail "the picture is not shown"

# Crop: the rectangle while dragging, its size in the caption.
as_user wtype -M shift -s 2500 -m shift &
shift_pid=$!
sleep 0.6
move 100 100
press
for step in 1 2 3 4; do
  move $((100 + 25 * step)) $((100 + 30 * step))
done
sleep 0.4
shot mid-drag
caption=$(title)
# The edge is one device pixel thick at any scale: the best row counts.
crop_client "$work/mid-drag.png" 105 100 90 1 "$work/edge.png"
marked=0
for ((row = 0; row < scale; ++row)); do
  share=$(convert "$work/edge.png" -crop "$((90 * scale))x1+0+$row" -fill black -opaque '#3366cc' \
    -fill white +opaque black -format '%[fx:mean]' info:)
  marked=$(awk -v a="$marked" -v b="$share" 'BEGIN { print (b > a ? b : a) }')
done
release
wait "$shift_pid"
echo "caption while dragging: $caption; share of the top edge drawn: $marked"
[ "$caption" = "$((100 * scale)) x $((120 * scale))" ] || fail "caption while dragging is '$caption'"
awk -v m="$marked" 'BEGIN { exit !(m > 0.2) }' || fail "no selection rectangle on screen while dragging"
key Return # the selection stays until Enter crops
wait_title "$work/photo.png"

# The cropped picture, read back by another program.
key ctrl c
sleep 0.5
as_user wl-paste -t image/png >"$work/cropped.png" || fail "nothing on the clipboard after Ctrl+C"
size=$(identify -format '%w x %h' "$work/cropped.png")
[ "$size" = "$((100 * scale)) x $((120 * scale))" ] || fail "the cropped picture is $size"
[ "$(convert "$work/cropped.png" -format '%[fx:int(255*p{50,60}.b)]' info:)" = 204 ] || fail "the crop is not the blue part"

# "UNDO" is the sixth item of the picture's menu.
click_client 300 200 right
sleep 0.3
keys Down Down Down Down Down Down Return
wait_title "Size: $pw x $ph [100 %]"

# Turns from the tool bar. (Through XWayland the first click after a menu
# is lost unless the pointer has moved over the window.)
move 700 430
sleep 0.5
unfold_toolbar
sleep 0.3
click_tool turnRightButton
wait_title "Size: $ph x $pw [75 %]"
click_tool turnLeftButton
wait_title "Size: $pw x $ph [100 %]"

# Colour picking: no portal answers on this desktop's bus. Natively the
# pick comes from the window itself; through XWayland the screen reads
# black, and the same happens. The status line says why.
shot before-pick
crop_client "$work/before-pick.png" 2 $((panel_y + 40)) 400 12 "$work/status-before.png"
move "$(tool_x titleColourSwatch)" $((panel_y + 19))
press
move 300 300
move 450 300
sleep 0.3
release
sleep 0.5
shot picked
swatch=$(colour_at "$work/picked.png" "$(tool_x titleColourSwatch)" $((panel_y + 19)))
echo "swatch after picking over the yellow half: $swatch"
[ "$swatch" = "255,204,0" ] || fail "the swatch did not take the yellow of the picture"
crop_client "$work/picked.png" 2 $((panel_y + 40)) 400 12 "$work/status-after.png"
changed=$(compare -metric AE "$work/status-before.png" "$work/status-after.png" null: 2>&1 || true)
echo "status line pixels changed by the pick: $changed"
[ "${changed%% *}" -gt 50 ] || fail "the status line did not say where colours can be picked"

# The title editor: type a title, keep it with Enter.
double_click 60 30
text "Big Sky"
key Return
sleep 0.3
[[ "$(title)" == "Size: $pw x $ph [100 %] - photo.png"* ]] || fail "a key reached the tool bar: $(title)"

# Ctrl+S writes beside the source at once.
key ctrl s
wait_file "$work/photo[1].png"

# The save dialog ("Save", the fifth item), a name typed with its folder.
click_client 300 200 right
sleep 0.3
keys Down Down Down Down Down Return
for _ in $(seq 1 50); do
  [ "$(windows)" -ge 2 ] && break
  sleep 0.1
done
[ "$(windows)" -ge 2 ] || fail "the save dialog did not open"
sleep 0.5
shot save-dialog
key ctrl a
text "$work/saved.bmp"
key Return
wait_file "$work/saved.bmp"
[ "$(identify -format '%w x %h' "$work/saved.bmp")" = "$pw x $ph" ] || fail "saved.bmp is not the picture"

# A picture from another program.
solid "$work/green.png" '#00ff00' 120x80
clip image/png <"$work/green.png"
activate
key ctrl v
wait_title 'Size: 120 x 80 [100 %]'

# Watching ("CB"): a picture copied while the window was inactive (on
# another workspace) arrives when it becomes active again.
click_tool watchClipboardBox
solid "$work/blue.png" '#0000ff' 90x70
as_user swaymsg -q workspace 2
sleep 0.3
clip image/png <"$work/blue.png"
as_user swaymsg -q workspace 1
activate
wait_title 'Size: 90 x 70 [100 %]'

# A one-pixel checkerboard at 100 % stays one device pixel on screen: a
# row through its middle holds its 101 pixels, no two alike.
convert -size 2x2 xc:white -fill black -draw 'point 1,0 point 0,1' "$work/tile.png"
convert -size 101x61 tile:"$work/tile.png" "$work/checker.png"
unfold_toolbar # folds it again, clear of the picture's middle
sleep 0.3
clip image/png <"$work/checker.png"
activate
key ctrl v
wait_title 'Size: 101 x 61 [100 %]'
sleep 0.3
shot checker-shown
read -r n same < <(convert "$work/checker-shown.png" \
  -crop "$((684 * scale))x1+$(((cx + 40) * scale))+$(((cy + 220) * scale))" +repage txt:- | awk -F'[ ,:()]+' 'NR > 1 { v = ($3 == 255 && $4 == 255 && $5 == 255) ? 1 : ($3 + $4 + $5 == 0) ? 0 : -1
    if (v >= 0) { n++; if (prev == v && px == $1 - 1) same++ } prev = v; px = $1 }
    END { print n + 0, same + 0 }')
echo "checkerboard row: $n pixels of it, $same neighbours alike"
((n == 101 && same == 0)) || fail "the 1-pixel checkerboard is not 1 device pixel on screen"

stop_mervane
grep -qx 'Text=Big Sky ' "$work/bin/mervane.dat" || fail "the title text was not kept"
grep -qx 'Color=52479' "$work/bin/mervane.dat" || fail "the picked colour is not the title's"
echo "the workflows work on Wayland ($mode)"
