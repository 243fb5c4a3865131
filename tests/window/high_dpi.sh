#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# On a scaled screen (QT_SCALE_FACTOR 2 and 1.5) the view works in the
# screen's pixels: a one-pixel checkerboard at 100 % stays one pixel in the
# screenshot, a Shift+drag over so many screen pixels crops so many picture
# pixels; the title set into the picture has the place and size its label
# showed, also in the fitted view; a transparent watermark over the fitted
# picture is shown at the size and place it gets, looks as it blends and
# blends by its alpha; the tool bar's glyph is cut out at the screen's
# size, for a person to look at (MERVANE_SHOTS), its drawing checked by the
# widget test.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/../support/blend.sh"
export QT_ENABLE_HIGHDPI_SCALING=1
# White and black pixels in turn, 301 x 201 (odd, so no size hides a half).
convert -size 2x2 xc:white -fill black -draw 'point 1,0 point 0,1' "$work/tile.png"
convert -size 301x201 tile:"$work/tile.png" "$work/checker.png"
solid "$work/white.bmp" white 600x400
# A watermark with an opaque black frame (its edges show where it is),
# clear inside, a half see-through red bar and a soft edge of every alpha.
convert -size 120x40 xc:black -alpha set \( -size 112x32 xc:none \) -geometry +4+4 -compose copy -composite \
  -fill 'rgba(255,0,0,0.5)' -draw 'rectangle 10,22 110,27' \
  \( -size 100x4 gradient:white-black -alpha copy -fill white -colorize 100 \) -geometry +10+30 -compose over -composite \
  "$work/mark.png"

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

# start_scaled FILE 'W x H' [PERCENT [SETTINGS]]: the program at $scale
# with the picture shown at PERCENT (a pattern; 100 unless given) and more
# settings lines, its client area (cx, cy, cw, ch) in screen pixels.
start_scaled() {
  # A window that fits the screen at either scale.
  mkdir -p "$work/bin"
  printf '[X]\nWindowLeft=20\nWindowTop=20\nWindowWidth=560\nWindowHeight=420\nWindowMaximized=0\n%s' "${4:-}" >"$work/bin/mervane.dat"
  start_mervane "$binary" "$1"
  wait_title_like "Size: $2 \\[${3:-100} %\\] - $(basename "$1")"
  # The client area starts inside the 2-pixel border, in screen pixels.
  border=$(awk -v s="$scale" 'BEGIN { print int(2 * s + 0.5) }')
  x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{print $NF}')
  y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/{print $NF}')
  cx=$((x + border)); cy=$((y + border))
  geometry=$(xdotool getwindowgeometry --shell "$window")
  cw=$(($(sed -n 's/^WIDTH=//p' <<<"$geometry") - 2 * border))
  ch=$(($(sed -n 's/^HEIGHT=//p' <<<"$geometry") - 2 * border))
}

# ink_box FILE CROP: the box "x0 y0 x1 y1" (x1, y1 one past the end) of
# the dark lettering in a part of a picture (the whole of it: +0+0 and its
# size), as tests/window/title_fitted.sh takes it.
ink_box() {
  local box w h x y rest
  box=$(convert "$1" -crop "$2" +repage -colorspace gray -threshold 60% -format '%@' info:)
  w=${box%%x*}; rest=${box#*x}; h=${rest%%+*}; rest=${rest#*+}; x=${rest%%+*}; y=${rest#*+}
  echo "$x $y $((x + w)) $((y + h))"
}

# shown_box NAME CROP COLOUR [+]: the box "w h x y" of the pixels of COLOUR
# (with +: of those unlike it) in a part of a new screenshot NAME.
shown_box() {
  shot "$1"
  local mark=(-fill black +opaque "$3")
  [ -z "${4:-}" ] || mark=(-fuzz 1% -fill black -opaque "$3" -fill white +opaque black)
  convert "$work/$1.png" -crop "$2" +repage "${mark[@]}" -format '%@\n' info: | tr 'x+' '  '
}

# to_picture V SHOWN SIZE: a length of SHOWN device pixels for SIZE picture
# pixels, V device pixels long in picture pixels, rounded.
to_picture() { echo $((($1 * $3 * 2 + $2) / ($2 * 2))); }
within() { (($1 - $2 <= $3 && $2 - $1 <= $3)); }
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

  # The fitted view: a tall picture shown at about 75 %, as high as the
  # client area. Where it is drawn, from the screenshot (white on grey).
  ph=$((ch * 4 / 3)); pw=$((ph * 3 / 5))
  rm -f "$work/tall.bmp" "$work/tall[1].bmp"
  solid "$work/tall.bmp" white "${pw}x$ph"
  start_scaled "$work/tall.bmp" "$pw x $ph" '*'
  move 5 5
  sleep 0.3
  # (Across a band above the label, tool bar and status line; it is as
  # high as the client area, its top and bottom rows white.)
  read -r sw _ sx _ < <(shown_box "fitted-$scale" "${cw}x$((ch / 4))+$cx+$((cy + ch / 8))" white)
  sh=$ch; sy=0
  [ "$(colour_at "$work/fitted-$scale.png" $((cx + sx + sw / 2)) "$cy")" = 255,255,255 ] &&
    [ "$(colour_at "$work/fitted-$scale.png" $((cx + sx + sw / 2)) $((cy + ch - 1)))" = 255,255,255 ] ||
    fail "at scale $scale the fitted picture is not as high as the view"
  echo "a $pw x $ph picture shown $sw x $sh at $sx,$sy"
  ((sh == ch && sw > ph * 2 / 5)) || fail "at scale $scale the picture is not fitted into the view"
  # The label over the picture, set into it: the baked lettering has the
  # box of the label's mapped to picture pixels.
  # (Its lettering above the status line.)
  # (Grabbed within its first line: shown smaller, it is less high.)
  grab_y=$(awk -v s="$scale" 'BEGIN { print int(22 * s) }')
  to_x=$((sx + sw / 4)); to_y=$((sy + sh / 3))
  move "$grab_x" "$grab_y"
  xdotool mousedown 1
  for step in 1 2 3 4 5; do move $((grab_x + (to_x - grab_x) * step / 5)) $((grab_y + (to_y - grab_y) * step / 5)); done
  xdotool mouseup 1
  move 5 5
  sleep 0.5
  shot "fitted-label-$scale"
  read -r lx0 ly0 lx1 ly1 < <(ink_box "$work/fitted-label-$scale.png" "${sw}x$((sh * 2 / 5))+$((cx + sx))+$((cy + sy))")
  # The editor over the label (looked at in the screenshot).
  to_x=$((sx + (lx0 + lx1) / 2)); to_y=$((sy + (ly0 + ly1) / 2))
  move "$to_x" "$to_y"
  xdotool click --repeat 2 --delay 80 1
  sleep 0.4
  shot "fitted-editor-$scale"
  xdotool key Escape
  sleep 0.3
  click_client "$to_x" "$to_y" 3
  xdotool key Down Return # "Set text"
  sleep 0.5
  activate
  xdotool key ctrl+s
  wait_file "$work/tall[1].bmp"
  sleep 0.3
  cp "$work/tall[1].bmp" "$work/saved.bmp"
  stop_mervane
  read -r bx0 by0 bx1 by1 < <(ink_box "$work/saved.bmp" "${pw}x$ph+0+0")
  mx0=$(to_picture "$lx0" "$sw" "$pw"); mx1=$(to_picture "$lx1" "$sw" "$pw")
  my0=$(to_picture "$ly0" "$sh" "$ph"); my1=$(to_picture "$ly1" "$sh" "$ph")
  echo "fitted: label $lx0,$ly0-$lx1,$ly1 -> $mx0,$my0-$mx1,$my1; baked $bx0,$by0-$bx1,$by1"
  ((lx1 - lx0 > 10)) || fail "no title label over the fitted picture at scale $scale"
  within "$mx0" "$bx0" 1 && within "$my0" "$by0" 1 && within "$mx1" "$bx1" 1 && within "$my1" "$by1" 1 ||
    fail "at scale $scale in the fitted view the title set is not where and as large as the label showed it"

  # A transparent PNG watermark at the bottom right of the fitted picture,
  # blended at 60 %: shown at the size it gets, blended by its alpha.
  rm -f "$work/photo.bmp" "$work/photo[1].bmp"
  solid "$work/photo.bmp" 'rgb(40,120,200)' "${pw}x$ph"
  start_scaled "$work/photo.bmp" "$pw x $ph" '*' "Mark=$work/mark.png
Transp=60
MarkAt=right-20,bottom-20
"
  # Unfold the tool bar (its button in the folded bar's middle) and choose
  # "W'mark": the window's width wraps the bar to two rows.
  middle=$(awk -v s="$scale" -v h="$ch" 'BEGIN { print int(h / s / 2 + 1e-9) }')
  move $(awk -v s="$scale" -v t="$middle" 'BEGIN { print int(17 * s) " " int(t * s) }')
  xdotool click 1
  sleep 0.4
  shot "unfolded-$scale"
  move $(awk -v s="$scale" -v t="$middle" 'BEGIN { print int(180 * s) " " int((t - 19) * s) }')
  xdotool click 1
  sleep 0.4
  move 5 5
  sleep 0.3
  # What the watermark shows over the picture's lower right quarter.
  qx=$((sx + sw / 2)); qy=$((sy + sh * 3 / 4))
  read -r ww wh wx wy < <(shown_box "mark-$scale" "$((sw - sw / 2))x$((sh - sh * 3 / 4))+$((cx + qx))+$((cy + qy))" 'rgb(40,120,200)' +)
  wx=$((wx + qx - sx)); wy=$((wy + qy - sy))
  # Expected: 120 x 40 picture pixels at the view's zoom, 20 in from the corner.
  read -r ew eh ex ey < <(awk -v sw="$sw" -v sh="$sh" -v w="$pw" -v h="$ph" 'BEGIN {
    printf "%d %d %d %d\n", 120 * sw / w + 0.5, 40 * sh / h + 0.5, (w - 140) * sw / w + 0.5, (h - 60) * sh / h + 0.5 }')
  echo "watermark shown ${ww}x$wh at $wx,$wy; at the view's zoom ${ew}x$eh at $ex,$ey"
  within "$ww" "$ew" 1 && within "$wh" "$eh" 1 && within "$wx" "$ex" 1 && within "$wy" "$ey" 1 ||
    fail "at scale $scale in the fitted view the watermark is not shown at the size and place it gets"
  click_client $((sx + ex + ew / 2)) $((sy + ey + eh / 2)) 3
  xdotool key Down Return # "Set watermark"
  sleep 0.5
  # "Text" hides the watermark: the picture shows as blended, and the
  # preview looked the same (give or take the two shrinks' rounding).
  move $(awk -v s="$scale" -v t="$middle" 'BEGIN { print int(129 * s) " " int((t - 19) * s) }')
  xdotool click 1
  move 5 5
  sleep 0.5
  shot "blended-$scale"
  # (Each where it shows: the control lies on whole control coordinates,
  # within a device pixel of the blended mark.)
  convert "$work/mark-$scale.png" -crop "${ew}x$eh+$((cx + sx + wx))+$((cy + sy + wy))" +repage "$work/p.png"
  convert "$work/blended-$scale.png" -crop "${ew}x$eh+$((cx + sx + ex))+$((cy + sy + ey))" +repage "$work/b.png"
  differ=$(compare -metric AE -fuzz 3% "$work/p.png" "$work/b.png" null: 2>&1 || true)
  echo "preview pixels unlike the result: $differ of $((ew * eh))"
  [ "${differ%% *}" -le "$ew" ] 2>/dev/null || fail "at scale $scale the shrunken watermark's preview is not as it blends"
  activate
  xdotool key ctrl+s
  wait_file "$work/photo[1].bmp"
  sleep 0.3
  cp "$work/photo[1].bmp" "$work/saved.bmp"
  stop_mervane
  bad=$(blend_misses "$work/mark.png" "$work/saved.bmp" "120x40+$((pw - 140))+$((ph - 60))" 60 40 120 200)
  echo "pixels off the blend rule: $bad (the frame's corner $(colour_at "$work/saved.bmp" $((pw - 140)) $((ph - 60))))"
  ((bad == 0)) || fail "at scale $scale in the fitted view the watermark did not blend by its alpha"
done
echo "at scales 2 and 1.5 the view is in screen pixels, the crop follows the drag, the title and the watermark land as shown"
