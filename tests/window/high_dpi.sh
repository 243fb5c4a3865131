#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a scaled screen (QT_SCALE_FACTOR 2 and 1.5) the view works in the
# screen's pixels: a one-pixel checkerboard at 100 % stays one pixel in the
# screenshot, a Shift+drag over so many screen pixels crops so many picture
# pixels; the title set into the picture has the place and size its label
# showed; the tool bar's glyph is cut out at the screen's size, for a
# person to look at (MERVANE_SHOTS), its drawing checked by the widget test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
export QT_ENABLE_HIGHDPI_SCALING=1
# White and black pixels in turn, 301 x 201 (odd, so no size hides a half).
convert -size 2x2 xc:white -fill black -draw 'point 1,0 point 0,1' "$work/tile.png"
convert -size 301x201 tile:"$work/tile.png" "$work/checker.png"
solid "$work/white.bmp" white 600x400

# lettering NAME: the box (W H X Y) of the dark pixels over the upper part
# of the white picture in the middle of the client area (above the status
# line), from a new screenshot NAME.
lettering() {
  shot "$1"
  convert "$work/$1.png" -crop "600x210+$((cx + cw / 2 - 300))+$((cy + ch / 2 - 200))" +repage \
    -colorspace gray -threshold 80% -format '%@\n' info: | tr 'x+' '  '
}

# checker_row Y: on the client row Y, 200 pixels either side of the middle
# (clear of the tool bar), the number of pure black or white pixels and the
# number of neighbours among them of the same colour.
checker_row() {
  convert "$work/view.png" -crop "400x1+$((cx + cw / 2 - 200))+$((cy + $1))" txt:- |
    awk -F'[ ,:()]+' 'NR > 1 { v = ($3 == 255 && $4 == 255 && $5 == 255) ? 1 : ($3 + $4 + $5 == 0) ? 0 : -1
      if (v >= 0) { n++; if (prev == v && px == $1 - 1) same++ } prev = v; px = $1 }
      END { print n + 0, same + 0 }'
}

# start_scaled FILE 'W x H': the program at $scale with the picture, its
# client area (cx, cy, cw, ch) in screen pixels.
start_scaled() {
  # A window that fits the screen at either scale.
  mkdir -p "$work/bin"
  printf '[X]\nWindowLeft=20\nWindowTop=20\nWindowWidth=560\nWindowHeight=420\nWindowMaximized=0\n' >"$work/bin/mervane.dat"
  start_mervane "$binary" "$1"
  wait_title "Size: $2 [100 %] - $(basename "$1")"
  # The client area starts inside the 2-pixel border, in screen pixels.
  border=$(awk -v s="$scale" 'BEGIN { print int(2 * s + 0.5) }')
  x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{print $NF}')
  y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/{print $NF}')
  cx=$((x + border)); cy=$((y + border))
  geometry=$(xdotool getwindowgeometry --shell "$window")
  cw=$(($(sed -n 's/^WIDTH=//p' <<<"$geometry") - 2 * border))
  ch=$(($(sed -n 's/^HEIGHT=//p' <<<"$geometry") - 2 * border))
}
binary=$1

for scale in 2 1.5; do
  echo "--- QT_SCALE_FACTOR=$scale"
  export QT_SCALE_FACTOR=$scale
  start_scaled "$work/checker.png" '301 x 201'
  move 5 5
  sleep 0.3
  shot view
  # Every row through the picture holds its 301 pixels, none two alike.
  # (Rows above the middle: the status line lies over the lower half.)
  for row in $((ch / 2 - 91)) $((ch / 2 - 40)) $((ch / 2 + 1)); do
    read -r n same < <(checker_row "$row")
    echo "row $row: $n checker pixels, $same neighbours alike"
    ((n == 301 && same == 0)) || fail "at scale $scale the 1-pixel checkerboard is not 1 pixel on screen"
  done

  # Shift+drag 120 x 80 screen pixels over the picture: a 120 x 80 crop.
  move $((cw / 2 - 60)) $((ch / 2 - 40))
  xdotool keydown shift mousedown 1
  for step in 1 2 3 4; do move $((cw / 2 - 60 + 30 * step)) $((ch / 2 - 40 + 20 * step)); done
  sleep 0.3
  caption=$(title)
  xdotool mouseup 1 keyup shift
  echo "caption while dragging 120 x 80 screen pixels: $caption"
  # At 1.5 the pointer reaches the program rounded to control coordinates
  # (1.5 screen pixels each): each edge is within a screen pixel.
  read -r dw dh < <(sed -n 's/^\([0-9]*\) x \([0-9]*\)$/\1 \2/p' <<<"$caption")
  slack=$([ "$scale" = 2 ] && echo 0 || echo 1)
  [ -n "$dw" ] && ((dw >= 120 - slack && dw <= 120 + slack && dh >= 80 - slack && dh <= 80 + slack)) ||
    fail "at scale $scale the drag selects $caption"
  # The selection stays until Enter crops; the crop shows the source's
  # name and 100 % brings the size back.
  xdotool key Return
  wait_title "$work/checker.png"
  xdotool key ctrl+1
  wait_title_like "Size: $dw x $dh \\[100 %\\]*"

  # The folded tool bar's glyph (the menu's), cut from the screenshot: the
  # button's 25 x 25 at its place, in screen pixels.
  read -r gx gy < <(awk -v s="$scale" -v x="$cx" -v y="$cy" -v h="$ch" \
    'BEGIN { top = int(h / s / 2) - 19; printf "%d %d\n", x + int(9 * s + 0.5), y + int((top + 11) * s + 0.5) }')
  size=$(awk -v s="$scale" 'BEGIN { print int(16 * s + 0.5) }')
  shot glyph
  convert "$work/glyph.png" -crop "${size}x${size}+$gx+$gy" +repage "$work/glyph-$scale.png"
  colours=$(convert "$work/glyph-$scale.png" -format '%k' info:)
  echo "glyph at scale $scale: $size x $size screen pixels, $colours colours"
  ((colours > 2)) || fail "no glyph found at scale $scale"
  if [ -n "${MERVANE_SHOTS:-}" ]; then cp "$work/glyph-$scale.png" "$MERVANE_SHOTS/high_dpi-glyph-$scale.png"; fi
  stop_mervane

  # The title label (at 36, 17 in control coordinates) dragged over the
  # white picture, set into it, and dragged away again: the lettering the
  # picture got has the box the label showed.
  start_scaled "$work/white.bmp" '600 x 400'
  grab_x=$(awk -v s="$scale" 'BEGIN { print int(50 * s) }'); grab_y=$(awk -v s="$scale" 'BEGIN { print int(30 * s) }')
  to_x=$((cw / 2 - 100)); to_y=$((ch / 2 - 20))
  move "$grab_x" "$grab_y"
  xdotool mousedown 1
  for step in 1 2 3 4 5; do move $((grab_x + (to_x - grab_x) * step / 5)) $((grab_y + (to_y - grab_y) * step / 5)); done
  xdotool mouseup 1
  move 5 5
  sleep 0.3
  read -r w0 h0 x0 y0 < <(lettering "label-$scale")
  click_client "$to_x" "$to_y" 3
  xdotool key Down Return # "Set text"
  sleep 0.5
  move "$to_x" "$to_y"
  xdotool mousedown 1
  for step in 1 2 3 4 5; do move $((to_x + (grab_x - to_x) * step / 5)) $((to_y + (grab_y - to_y) * step / 5)); done
  xdotool mouseup 1
  move 5 5
  sleep 0.3
  read -r w1 h1 x1 y1 < <(lettering "title-$scale")
  echo "lettering shown by the label: ${w0}x$h0 at $x0,$y0; set into the picture: ${w1}x$h1 at $x1,$y1"
  near() { (($1 - $2 <= 2 && $2 - $1 <= 2)); }
  ((w0 > 20 && w0 < 500 && h0 > 5)) || fail "no title label over the picture at scale $scale"
  near "$w0" "$w1" && near "$h0" "$h1" && near "$x0" "$x1" && near "$y0" "$y1" ||
    fail "at scale $scale the title set is not where and as large as the label showed it"
  stop_mervane
done
echo "at scales 2 and 1.5 the view is in screen pixels, the crop follows the drag, the title lands as shown"
