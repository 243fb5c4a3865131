#!/usr/bin/env bash
# Whole processes on one 6000 x 4000 JPEG, side by side with libvips in one
# hyperfine run: a quarter turn, JPEG to JPEG (libvips decodes and encodes
# again at quality 80, as our decoding route would), and a resize to 800
# with Lanczos3 into a PNG. Our median wall time over libvips', and in
# brackets the same for CPU time (user + system, mean), the steadier figure
# on a busy machine.
# Usage: bench/convert-process.sh [build-folder] (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
scripts/setup.sh imagemagick libvips-tools hyperfine
[ -x "$build/mervane-convert" ] || { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null; cmake --build "$build" --target mervane-convert; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 6000x4000 plasma:fractal -blur 0x1 +noise Gaussian -quality 90 "$work/big.jpg"
m=$(realpath "$build/mervane-convert")
hyperfine -N --warmup 1 --runs "${RUNS:-7}" --export-json "$work/times.json" \
  -n turn "$m --rotate right $work/big.jpg $work/turned.jpg" \
  -n "vips rot" "vips rot $work/big.jpg $work/vturned.jpg[Q=80] d90" \
  -n resize "$m --resize 800 $work/big.jpg $work/small.png" \
  -n "vips reduce" "vips reduce $work/big.jpg $work/vsmall.png 7.5 7.5 --kernel lanczos3"
python3 - "$work/times.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
t = {r["command"]: r["median"] for r in runs}
c = {r["command"]: r["user"] + r["system"] for r in runs}
print("\nWhole-process wall time ratios, this run:")
for label, ours, peer in (("turn (lossless)", "turn", "vips rot"), ("resize800", "resize", "vips reduce")):
    print("%s: mervane/%s = %.2f [cpu %.2f]" % (label, peer, t[ours] / t[peer], c[ours] / c[peer]))
PY
