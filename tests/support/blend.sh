# SPDX-License-Identifier: MIT
# The watermark blend rule, checked on saved pictures by the real-window
# tests (sourced).

# pixels FILE CROP: "x y r g b a" a line, for each pixel of a part.
pixels() {
  convert "$1" -crop "$2" +repage -depth 8 -alpha on txt:- |
    sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\),\([0-9.]*\)).*/\1 \2 \3 \4 \5 \6/p'
}

# blend_misses MARK SAVED CROP PERCENT R G B: how many pixels of the part
# CROP of SAVED (the size of the whole MARK) differ from MARK blended at
# PERCENT by its alpha over the plain colour R,G B, in whole numbers as
# the program blends. The first few misses go to stderr.
blend_misses() {
  local mark=$1 saved=$2 crop=$3 percent=$4 r=$5 g=$6 b=$7
  local size
  size=$(identify -format '%wx%h' "$mark")
  paste -d' ' <(pixels "$mark" "$size+0+0") <(pixels "$saved" "$crop") | awk -v p="$percent" -v r="$r" -v g="$g" -v b="$b" '
    function blend(d, m, a) { return int(((25500 - p * a) * d + p * a * m) / 25500) }
    NF < 12 { n++; next }
    { if ($9 != blend(r, $3, $6) || $10 != blend(g, $4, $6) || $11 != blend(b, $5, $6)) { n++; if (n < 4) print $1 "," $2 ": " $9 "," $10 "," $11 " alpha " $6 > "/dev/stderr" } }
    END { print n + 0 }'
}
