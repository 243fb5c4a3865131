#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Mervane and starts it, with the picture given (if any).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
scripts/setup.sh
cmake -S . -B build -G Ninja -DMERVANE_TESTS=OFF >/dev/null
cmake --build build --target mervane
cd - >/dev/null
exec "$root/build/mervane" "$@"
