#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Converts the photos listed in LIST (one path a line) with GNU parallel,
# CHUNK photos a job (default 50), mirroring their folders below BASE into
# OUTDIR: on this machine, or on others with their own --sshlogin options
# (the paths must be the same there, on a shared file system).
# Usage: scripts/cluster/parallel.sh LIST BASE OUTDIR [parallel options...] [-- mervane-convert options...]
#   e.g. scripts/cluster/parallel.sh list /photos /out -j 4 -- --resize 1600
#        scripts/cluster/parallel.sh list /photos /out --sshlogin 4/node1,4/node2 -- --resize 1600
# Running the same again reruns only the jobs that failed or never ran
# (OUTDIR/.joblog), and finished outputs are skipped. Each job appends a JSON
# line per photo to OUTDIR/.reports/job-<n>.jsonl; its exit status (in the
# job log) is the tool's: 0 done, 1 bad inputs, 3 disk or folder, 128+N a signal.
set -euo pipefail
list=$(realpath "$1") base=$(realpath "$2") out=$(realpath -m "$3")
shift 3
engine=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do engine+=("$1"); shift; done
[ $# -gt 0 ] && shift
chunk=${CHUNK:-50}
jobs=$(( ($(wc -l < "$list") + chunk - 1) / chunk ))
mkdir -p "$out/.reports"
seq 0 $((jobs - 1)) | parallel -q --joblog "$out/.joblog" --resume-failed "${engine[@]}" \
  "${MERVANE_CONVERT:-mervane-convert}" --files-from "$list" --base "$base" -o "$out" --skip-existing -j 1 \
  --shard "{}/$jobs" --report "$out/.reports/job-{}.jsonl" "$@"
