#!/bin/bash
# One task of a Slurm job array: converts its share of the photos listed in
# LIST (one path a line), mirroring their folders below BASE into OUTDIR.
# Submit with as many tasks as chunks of photos, e.g. 50 a task:
#   n=$(( ($(wc -l < LIST) + 49) / 50 ))
#   sbatch --array=0-$((n - 1)) scripts/cluster/slurm-array.sbatch LIST BASE OUTDIR [options...]
# Options after OUTDIR go to mervane-convert (e.g. --resize 1600). Submitting
# the same again resumes: finished outputs are skipped. Each task appends a
# JSON line per photo to OUTDIR/.reports/task-<index>.jsonl; its exit status
# is the tool's (0 done, 1 bad inputs, 3 disk or folder, 128+N a signal).
#SBATCH --job-name=mervane-convert
#SBATCH --cpus-per-task=1
#SBATCH --output=slurm-%A_%a.out
set -eu
list=$1 base=$2 out=$3
shift 3
mkdir -p "$out/.reports"
exec "${MERVANE_CONVERT:-mervane-convert}" --files-from "$list" --base "$base" -o "$out" --skip-existing \
  --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" -j "${SLURM_CPUS_PER_TASK:-1}" \
  --report "$out/.reports/task-$SLURM_ARRAY_TASK_ID.jsonl" "$@"
