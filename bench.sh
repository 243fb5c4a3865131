#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs the benchmarks (optimised build in build-bench). libvips
# and ImageMagick are installed for the comparison only; the program itself
# does not use them. A line per operation with our time over its peer's
# closes the output. Without arguments, whole mervane-convert processes
# (a lossless quarter turn, a resize to 800) are then timed against libvips
# (bench/convert-process.sh), with their own ratio lines, and the window's
# start-up is timed from launch to the painted photo (bench/startup.sh).
# Extra arguments go to the benchmark program (e.g. --benchmark_filter=Resize).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh libbenchmark-dev libvips-dev imagemagick
cmake -S . -B build-bench -G Ninja -DMERVANE_BENCH=ON -DMERVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target mervane_bench mervane-convert -- -j2
QT_QPA_PLATFORM=offscreen build-bench/bench/mervane_bench "$@"
if [ $# -eq 0 ]; then
  bench/convert-process.sh build-bench
  bench/startup.sh build-bench
fi
