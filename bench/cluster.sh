#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Slurm recipe's cost over one process: 300 photos (6 megapixels,
# resized to 1600) through scripts/cluster/slurm-array.sbatch on a private
# one-node Slurm of 2 CPUs, in tasks of 10 and of 50 photos (one picture at
# a time each, two tasks at once), side by side with one mervane-convert
# -j 2 over the same list, in one run. Everything, the Slurm daemons too,
# runs on the same 2 cores (CPU affinity, which the tool follows); each
# way is timed twice, interleaved, and the faster time counts. Prints each
# wall time and the recipe's over the single process'. Needs root (slurmd).
# Usage: bench/cluster.sh [build-folder] (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
[ -n "${MERVANE_BENCH_PINNED:-}" ] || exec env MERVANE_BENCH_PINNED=1 taskset -c 0,1 "$0" "$@"
root=$(pwd)
build=${1:-build-bench}
scripts/setup.sh slurm-wlm munge imagemagick python3 bc procps
[ -x "$build/mervane-convert" ] || { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null; cmake --build "$build" --target mervane-convert; }
export MERVANE_CONVERT=$(realpath "$build/mervane-convert")
work=$(mktemp -d)
daemons=()
trap 'stop_daemons; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. tests/cluster/local-slurm.sh

convert -size 3000x2000 plasma:fractal -blur 0x1 -quality 90 "$work/shot.jpg"
for cam in $(seq -w 1 30); do
  mkdir -p "$work/photos/cam$cam"
  for n in $(seq -w 1 10); do cp "$work/shot.jpg" "$work/photos/cam$cam/DSC_00$n.jpg"; done
done
find "$work/photos" -name '*.jpg' | LC_ALL=C sort >"$work/list"
count=$(wc -l <"$work/list")
start_local_slurm "$work/slurm" 2

now() { date +%s.%N; }
single() {
  rm -rf "$work/out"
  local t=$(now)
  "$MERVANE_CONVERT" --files-from "$work/list" --base "$work/photos" -o "$work/out" -j 2 --resize 1600 >/dev/null
  echo "$(now) - $t" | bc
}
slurm() { # photos a task
  rm -rf "$work/out"
  local t=$(now) tasks=$(( (count + $1 - 1) / $1 )) job
  job=$(sbatch --parsable --chdir="$work" --output=/dev/null --array=0-$((tasks - 1)) \
    scripts/cluster/slurm-array.sbatch "$work/list" "$work/photos" "$work/out" --resize 1600)
  while [ -n "$(squeue -h -j "$job" 2>/dev/null)" ]; do sleep 0.05; done
  echo "$(now) - $t" | bc
}
single >/dev/null # warm the caches
min() { if [ "$(echo "$1 < $2" | bc)" = 1 ]; then echo "$1"; else echo "$2"; fi; }
one=999 ten=999 fifty=999
for _ in 1 2; do
  one=$(min "$one" "$(single)")
  ten=$(min "$ten" "$(slurm 10)")
  fifty=$(min "$fifty" "$(slurm 50)")
done
[ "$(find "$work/out" -name '*.jpg' | wc -l)" -eq "$count" ] || fail "the Slurm run did not convert every photo"
printf '%d photos: one process -j 2: %.2f s; Slurm, 10 a task: %.2f s; Slurm, 50 a task: %.2f s\n' "$count" "$one" "$ten" "$fifty"
printf 'slurm10/single = %.2f\nslurm50/single = %.2f\n' "$(echo "$ten / $one" | bc -l)" "$(echo "$fifty / $one" | bc -l)"
