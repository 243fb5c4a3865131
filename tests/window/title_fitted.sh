#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# "Set text" at 100 % and in the fitted view: the lettering in the saved
# picture has the bounding box of the label's lettering on the screen,
# mapped to picture pixels, within one pixel.
set -euo pipefail
source "$(dirname "$0")/common.sh"
binary=$1

# ink_box FILE [CROP]: the bounding box "x0 y0 x1 y1" (x1, y1 one past the
# end) of the dark lettering in a picture, or in a part of it.
ink_box() {
  local box w h x y rest
  box=$(convert "$1" ${2:+-crop "$2" +repage} -colorspace gray -threshold 60% -format '%@' info:)
  w=${box%%x*}; rest=${box#*x}; h=${rest%%+*}; rest=${rest#*+}; x=${rest%%+*}; y=${rest#*+}
  echo "$x $y $((x + w)) $((y + h))"
}

# set_and_compare W H CAPTION DX DY: a white W x H picture, shown as the
# caption says; the label dragged by (DX, DY), "Set text", the quick save;
# the saved lettering's box against the label's.
set_and_compare() {
  local w=$1 h=$2 caption=$3 dx=$4 dy=$5
  rm -f "$work/white.bmp" "$work/white[1].bmp"
  solid "$work/white.bmp" white "${w}x$h"
  start_mervane "$binary" "$work/white.bmp"
  wait_title "$caption"
  picture_origin "$w" "$h"
  # The shown picture's size from the caption's percent is too coarse:
  # take it from the fit rule (the client area is 764 x 448).
  local sw=$w sh=$h
  if [ "$w" -gt "$cw" ] || [ "$h" -gt "$ch" ]; then
    if [ $((w * ch)) -gt $((h * cw)) ]; then sw=$cw; sh=$((h * cw / w)); else sh=$ch; sw=$((w * ch / h)); fi
    px=$(((cw - sw) / 2)); py=$(((ch - sh) / 2))
  fi
  move 50 30
  xdotool mousedown 1
  move $((50 + dx / 2)) $((30 + dy / 2))
  move $((50 + dx)) $((30 + dy))
  xdotool mouseup 1
  # The mouse off the label (no hover outline), then the label's lettering.
  move 700 430
  sleep 0.5
  shot "label-$w"
  read -r lx0 ly0 lx1 ly1 < <(ink_box "$work/label-$w.png" "${cw}x170+$cx+$cy")
  click_client $((50 + dx)) $((30 + dy)) 3
  xdotool key Down Return
  sleep 0.5
  activate
  xdotool key ctrl+s
  wait_file "$work/white[1].bmp"
  sleep 0.3
  # (A name with [1] is a frame number to ImageMagick.)
  cp "$work/white[1].bmp" "$work/saved.bmp"
  read -r bx0 by0 bx1 by1 < <(ink_box "$work/saved.bmp")
  stop_mervane
  # The label's box in picture pixels, edges rounded.
  map() { echo $(((($1 - $2) * $3 * 2 + $4) / ($4 * 2))); }
  local mx0 my0 mx1 my1 tol=1
  mx0=$(map "$lx0" "$px" "$w" "$sw"); mx1=$(map "$lx1" "$px" "$w" "$sw")
  my0=$(map "$ly0" "$py" "$h" "$sh"); my1=$(map "$ly1" "$py" "$h" "$sh")
  echo "$caption: label $lx0,$ly0-$lx1,$ly1 -> $mx0,$my0-$mx1,$my1; baked $bx0,$by0-$bx1,$by1 (within $tol)"
  for pair in "$mx0 $bx0" "$my0 $by0" "$mx1 $bx1" "$my1 $by1"; do
    read -r a b <<<"$pair"
    [ $((a - b)) -le "$tol" ] && [ $((b - a)) -le "$tol" ] ||
      fail "$caption: the baked title is not where the label showed it"
  done
}

set_and_compare 600 400 'Size: 600 x 400 [100 %]' 100 60
set_and_compare 1000 600 'Size: 1000 x 600 [75 %]' 20 20
echo "the title lands where its label showed it, at 100 % and in the fitted view"
