#!/usr/bin/env bash
# Builds Mervane and runs every test: unit and widget tests under Qt's
# offscreen platform, the real-window tests under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh xvfb xauth x11-utils imagemagick xclip xdotool
cmake -S . -B build -G Ninja -DMERVANE_TESTS=ON >/dev/null
cmake --build build
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2 -LE xvfb
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L xvfb
