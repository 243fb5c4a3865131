#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process start-up on a real X server (Xvfb with openbox), medians of
# RUNS (default 5) interleaved runs: from launch to the painted photo for
# two camera-like 24-megapixel JPEGs (a smooth one of about 3 MB and a
# detailed one of about 15 MB), beside the empty window's start-up and
# `djpeg -scale 1/8` of each file; and the empty window beside the least Qt
# Widgets program (bench/startup/MinimalWindow.cpp). The end mark is the
# window's caption and its painted pixels: a probe (startup_probe.c) polls
# the server every millisecond for the caption, then for a pixel of the
# photo (or of the window's background) where it belongs.
# Usage: bench/startup.sh [build-folder] (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
scripts/setup.sh xvfb xauth openbox imagemagick libjpeg-turbo-progs libx11-dev
if [ -z "${MERVANE_STARTUP_X:-}" ]; then
  [ -x "$build/mervane" ] && [ -x "$build/bench/startup_probe" ] && [ -x "$build/bench/minimal_window" ] || {
    cmake -S . -B "$build" -G Ninja -DMERVANE_BENCH=ON -DMERVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" --target mervane startup_probe minimal_window
  }
  MERVANE_STARTUP_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work=$(mktemp -d)
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null; wait $wm 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
probe=$(realpath "$build/bench/startup_probe")
# The program from a folder of its own (its settings file beside it).
mkdir -p "$work/bin"
cp "$build/mervane" "$work/bin/mervane"
export HOME=$work

# Camera-like photos with a green block where the fitted view's point
# (150, 130) of the window falls.
block=(-fill '#20c040' -draw 'rectangle 500,500 2500,2000')
convert -size 6000x4000 plasma:fractal -blur 0x2 "${block[@]}" -quality 90 "$work/smooth.jpg"
convert -size 6000x4000 plasma:fractal -blur 0x1 -attenuate 0.4 +noise Gaussian "${block[@]}" -quality 92 "$work/detailed.jpg"

runs=${RUNS:-5}
declare -A times
measure() { # NAME PROBE-ARGUMENTS...
  local ms
  ms=$("$probe" "${@:2}") || { echo "$1: the probe failed"; exit 1; }
  times[$1]+="$ms "
  sleep 0.3
}
for _ in $(seq 1 "$runs"); do
  measure empty Mervane 400 300 f0f0f0 24 -- "$work/bin/mervane"
  measure minimal Minimal 400 300 336699 8 -- "$build/bench/minimal_window"
  for photo in smooth detailed; do
    measure "open $photo" 'Size: 6000 x 4000' 150 130 20c040 48 -- "$work/bin/mervane" "$work/$photo.jpg"
    measure "djpeg $photo" --exit -- sh -c "djpeg -scale 1/8 '$work/$photo.jpg' >/dev/null"
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
printf '%-16s %s\n' "(ms, median of $runs)" ""
for name in empty minimal "open smooth" "djpeg smooth" "open detailed" "djpeg detailed"; do
  printf '%-16s %8.1f   (%s)\n' "$name" "$(median "${times[$name]}")" "${times[$name]% }"
done
empty=$(median "${times[empty]}")
minimal=$(median "${times[minimal]}")
echo
awk -v e="$empty" -v m="$minimal" 'BEGIN { printf "empty window / minimal Qt Widgets program = %.2f (aim 1.5)\n", e / m }'
for photo in smooth detailed; do
  size=$(du -m "$work/$photo.jpg" | cut -f1)
  awk -v o="$(median "${times[open $photo]}")" -v e="$empty" -v d="$(median "${times[djpeg $photo]}")" -v p="$photo" -v s="$size" \
    'BEGIN { printf "launch to painted photo, %s (%s MB): %.0f ms, aim empty + 1.3 x djpeg = %.0f ms (%.2f of it)\n", p, s, o, e + 1.3 * d, o / (e + 1.3 * d) }'
done
