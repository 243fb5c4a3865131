#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# mervane-convert --resize 800 on 20 photos of 24 megapixels, side by side
# with libvips and ImageMagick doing the same work (Lanczos3, JPEG out), in
# one run. Usage: bench/convert-batch.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/setup.sh imagemagick libvips-tools
[ -x "$build/mervane-convert" ] || { cmake -S . -B "$build" -G Ninja >/dev/null; cmake --build "$build" --target mervane-convert; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/m" "$work/v" "$work/i"
convert -size 6000x4000 plasma:fractal -blur 0x1 +noise Gaussian -quality 90 "$work/in/p00.jpg"
for i in $(seq -w 1 19); do cp "$work/in/p00.jpg" "$work/in/p$i.jpg"; done
t() { local s=$(date +%s.%N); "$@" >/dev/null 2>&1; echo "$(date +%s.%N) - $s" | bc; }
m=$(t "$build/mervane-convert" --resize 800 -o "$work/m" "$work"/in/*.jpg)
v=$(t bash -c "for f in $work/in/*.jpg; do vips resize \"\$f\" \"$work/v/\$(basename \"\$f\")[Q=80]\" 0.13333 --kernel lanczos3; done")
i=$(t bash -c "for f in $work/in/*.jpg; do convert \"\$f\" -filter Lanczos -resize 800x800 -quality 80 \"$work/i/\$(basename \"\$f\")\"; done")
printf 'mervane-convert: %.2f s\nvips resize:     %.2f s\nImageMagick:     %.2f s\n' "$m" "$v" "$i"
printf 'mervane/vips = %.2f\nmervane/ImageMagick = %.2f\n' "$(echo "$m / $v" | bc -l)" "$(echo "$m / $i" | bc -l)"
