#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole processes on 6000 x 4000 JPEGs, side by side with libvips in one
# hyperfine run: a quarter turn, JPEG to JPEG (libvips decodes and encodes
# again at quality 80, as our decoding route would), and a resize to 800
# with Lanczos3 into a PNG. Two photos: one of noisy detail (22 MB, where
# the JPEG's entropy decoding is most of the work) and a smoother one
# (3 MB, nearer a typical camera photo). Our median wall time over
# libvips', and in brackets the same for CPU time (user + system, mean), the
# steadier figure on a busy machine.
# Usage: bench/convert-process.sh [build-folder] (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
scripts/setup.sh imagemagick libvips-tools hyperfine
[ -x "$build/mervane-convert" ] || { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null; cmake --build "$build" --target mervane-convert; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 6000x4000 plasma:fractal -blur 0x1 +noise Gaussian -quality 90 "$work/noisy.jpg"
convert -size 6000x4000 plasma:fractal -blur 0x2 -quality 90 "$work/smooth.jpg"
m=$(realpath "$build/mervane-convert")
commands=()
for photo in noisy smooth; do
  f=$work/$photo.jpg
  commands+=(-n "turn $photo" "$m --rotate right $f $work/turned.jpg"
    -n "vips rot $photo" "vips rot $f $work/vturned.jpg[Q=80] d90"
    -n "resize $photo" "$m --resize 800 $f $work/small.png"
    -n "vips reduce $photo" "vips reduce $f $work/vsmall.png 7.5 7.5 --kernel lanczos3")
done
hyperfine -N --warmup 1 --runs "${RUNS:-7}" --export-json "$work/times.json" "${commands[@]}"
python3 - "$work/times.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
t = {r["command"]: r["median"] for r in runs}
c = {r["command"]: r["user"] + r["system"] for r in runs}
print("\nWhole-process wall time ratios, this run:")
for photo in ("noisy", "smooth"):
    for label, ours, peer in (("turn (lossless)", "turn", "vips rot"), ("resize800", "resize", "vips reduce")):
        o, p = ours + " " + photo, peer + " " + photo
        print("%s, %s photo: mervane/%s = %.2f [cpu %.2f]" % (label, photo, peer, t[o] / t[p], c[o] / c[p]))
PY
