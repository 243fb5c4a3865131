#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The recipes in scripts/cluster/ on real engines: a one-node Slurm
# (munged, slurmctld and slurmd with a private configuration, ports and
# folders) and GNU parallel, locally and through an sshd on 127.0.0.1.
# Each converts a few dozen photos in nested folders with the same names
# and a few broken files; one task is killed by its PID in the middle and
# the recipe is run again. Then every good photo has its output, none was
# converted twice, no temporary file is left, every broken one is in the
# reports as a bad input, and the exit statuses are the documented ones.
# Every daemon is stopped by its PID.
# Usage: engines.sh MERVANE_CONVERT
# Needs root (Slurm's daemons and sshd); exits 77 (skipped) otherwise,
# except under CI, where that is a failure.
set -euo pipefail
tool=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
export MERVANE_CONVERT=$tool
if [ "$(id -u)" -ne 0 ]; then
  echo "needs root for slurmd and sshd"
  case "${CI:-}" in "" | false | 0) exit 77 ;; *) exit 1 ;; esac
fi
for program in munged slurmctld slurmd sbatch squeue sinfo parallel sshd ssh ssh-keygen convert; do
  command -v "$program" >/dev/null || { echo "missing: $program"; exit 1; }
done

work=$(mktemp -d)
daemons=()
trap 'stop_daemons; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$root/tests/cluster/local-slurm.sh"

# The photos: 4 cameras x 2 days x 5 same-named shots, and 4 broken files.
photos=$work/photos
convert -size 2400x1800 plasma:fractal -blur 0x1 -quality 85 "$work/shot.jpg"
for cam in 1 2 3 4; do
  for day in 1 2; do
    mkdir -p "$photos/cam$cam/day$day"
    for n in 1 2 3 4 5; do cp "$work/shot.jpg" "$photos/cam$cam/day$day/DSC_000$n.jpg"; done
  done
done
head -c 2000 "$work/shot.jpg" >"$photos/cam1/day1/DSC_0009.jpg"
head -c 40000 "$work/shot.jpg" >"$photos/cam3/day2/DSC_0009.jpg"
echo "not a picture" >"$photos/cam2/day1/DSC_0009.jpg"
: >"$photos/cam4/day2/DSC_0009.jpg"
(cd "$photos" && find . -name '*.jpg' | LC_ALL=C sort | sed "s|^\.|$photos|") >"$work/list"
good=$(grep -vc DSC_0009 "$work/list")
bad=$(grep -c DSC_0009 "$work/list")
options=(--resize 2000 --sharpen --contrast +)
count=$(wc -l <"$work/list")
# Chunks of 8 photos a task: 6 tasks. Whether shard i of them (the tool's
# i-th of n nearly equal runs of the sorted list) holds a broken photo.
tasks=$(( (count + 7) / 8 ))
shard_has_bad() {
  sed -n "$((count * $1 / tasks + 1)),$((count * ($1 + 1) / tasks))p" "$work/list" | grep -q DSC_0009
}
badshards=0
for i in $(seq 0 $((tasks - 1))); do shard_has_bad "$i" && badshards=$((badshards + 1)); done

# The mervane-convert process writing the given report (a path in this
# run's own folder), if running.
task_pid() { pgrep -f -- "--report $1 " | head -1 | grep .; }
# Kills (with the signal) the first task that has finished a photo and is
# still converting; prints its report.
kill_one_task() { # signal, report glob
  local report pid
  for _ in $(seq 600); do
    for report in $2; do
      [ -s "$report" ] || continue
      if pid=$(task_pid "$report"); then
        kill "-$1" "$pid"
        echo "$report"
        return 0
      fi
    done
    sleep 0.02
  done
  return 1
}
# Every good photo has exactly one output below out and was converted at
# most once; no temporary file is left; every broken one is a bad input.
check_outputs() { # out, recipe
  local out=$1 recipe=$2 outputs temporaries twice missing
  outputs=$(find "$out" -path "$out/.reports" -prune -o -name '*.jpg' -type f -print | wc -l)
  [ "$outputs" -eq "$good" ] || fail "$recipe: $outputs outputs for $good good photos"
  temporaries=$(find "$out" -name '.*.jpg-*' | wc -l)
  [ "$temporaries" -eq 0 ] || fail "$recipe: $temporaries temporary files left"
  python3 - "$out/.reports" "$work/list" "$photos" "$out" "$recipe" <<'PY'
import json, os, sys
reports, listing, photos, out, recipe = sys.argv[1:]
done, bad, seen = {}, set(), set()
for name in os.listdir(reports):
    for line in open(os.path.join(reports, name)):
        r = json.loads(line)
        seen.add(r["input"])
        if r["status"] == "done":
            done[r["input"]] = done.get(r["input"], 0) + 1
        elif r["status"] == "bad-input":
            bad.add(r["input"])
problems = []
for path in open(listing).read().split("\n"):
    if not path:
        continue
    if "DSC_0009" in path:
        if path not in bad:
            problems.append("broken photo not reported as a bad input: " + path)
        continue
    if done.get(path, 0) > 1:
        problems.append("converted %d times: %s" % (done[path], path))
    if path not in seen:
        problems.append("not in any report: " + path)
    if not os.path.isfile(out + path[len(photos):]):
        problems.append("no output for " + path)
if problems:
    sys.exit(recipe + ": " + "\n".join(problems))
PY
}

# --- Slurm: munged, slurmctld and slurmd, all private to this run.
s=$work/slurm
start_local_slurm "$s" 2
# Two tasks at a time.
out=$work/slurm-out
submit() {
  sbatch --parsable --chdir="$work" --array=0-$((tasks - 1)) "$root/scripts/cluster/slurm-array.sbatch" \
    "$work/list" "$photos" "$out" "${options[@]}"
}
finished() { [ -z "$(squeue -h -j "$1" 2>/dev/null)" ]; }
# The exit statuses of a job's tasks from the completion log, one
# "task state exit" line each.
statuses() {
  grep -E " ArrayJobId=$1 " "$s/jobcomp.txt" 2>/dev/null |
    sed -E 's/.* JobState=([A-Z_]+) .* ArrayTaskId=([0-9]+) .* ExitCode=([0-9:]+).*/\2 \1 \3/' | sort -n
}
job=$(submit)
killed=$(kill_one_task KILL "$out/.reports/task-*.jsonl") || fail "no Slurm task to kill"
wait_for 60 finished "$job" || fail "Slurm job $job did not finish"
wait_for 10 eval '[ "$(statuses "$job" | wc -l)" -eq "$tasks" ]' || { cat "$s/jobcomp.txt"; fail "job $job not in the completion log"; }
index=${killed##*task-}
index=${index%.jsonl}
statuses "$job" | grep -q "^$index FAILED 0:9$" || { statuses "$job"; fail "the killed task $index is not FAILED by signal 9"; }
job=$(submit)
wait_for 60 finished "$job" || fail "Slurm job $job (resumed) did not finish"
wait_for 10 eval '[ "$(statuses "$job" | wc -l)" -eq "$tasks" ]' || fail "job $job not in the completion log"
# A task with a broken photo exits 1 (bad inputs), the others 0.
for i in $(seq 0 $((tasks - 1))); do
  if shard_has_bad "$i"; then want="FAILED 1:0"; else want="COMPLETED 0:0"; fi
  statuses "$job" | grep -q "^$i $want$" || { statuses "$job"; fail "resumed task $i is not '$want'"; }
done
check_outputs "$out" Slurm
echo "Slurm: $good photos converted, $bad bad inputs reported, task $index killed and resumed"

# --- GNU parallel through sshd on 127.0.0.1, then on this machine.
h=$work/ssh
mkdir -p "$h"
ssh-keygen -q -t ed25519 -N '' -f "$h/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$h/id"
cp "$h/id.pub" "$h/authorized_keys"
port=$(free_port)
cat >"$h/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $h/host_key
PidFile $h/sshd.pid
AuthorizedKeysFile $h/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
EOF
# sshd wants its privilege separation folder, which its package makes at boot.
mkdir -p /run/sshd
/usr/sbin/sshd -D -f "$h/sshd_config" -E "$h/log" &
daemons+=($!)
sshcmd="ssh -i $h/id -p $port -o BatchMode=yes -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o LogLevel=ERROR"
wait_for 10 $sshcmd root@127.0.0.1 true 2>/dev/null || { cat "$h/log"; fail "sshd did not come up"; }

export CHUNK=8
out=$work/ssh-out
set +e
"$root/scripts/cluster/parallel.sh" "$work/list" "$photos" "$out" --ssh "$sshcmd" --sshlogin 2/root@127.0.0.1 \
  -- "${options[@]}" >/dev/null 2>&1 &
recipe=$!
killed=$(kill_one_task TERM "$out/.reports/job-*.jsonl")
wait "$recipe"
set -e
[ -n "$killed" ] || fail "no parallel job to kill"
index=${killed##*job-}
index=${index%.jsonl}
# The job log: sequence number 1 is shard 0; the last entry of each counts.
last_status() { awk -F'\t' -v seq="$(($1 + 1))" 'NR > 1 && $1 == seq { s = $7 } END { print s }' "$out/.joblog"; }
[ "$(last_status "$index")" = 143 ] || fail "the job stopped with SIGTERM logged $(last_status "$index"), not 143"
set +e
"$root/scripts/cluster/parallel.sh" "$work/list" "$photos" "$out" --ssh "$sshcmd" --sshlogin 2/root@127.0.0.1 \
  -- "${options[@]}" >/dev/null 2>&1
set -e
for i in $(seq 0 $((tasks - 1))); do
  if shard_has_bad "$i"; then want=1; else want=0; fi
  [ "$(last_status "$i")" = "$want" ] || fail "parallel job for shard $i logged $(last_status "$i"), not $want"
done
check_outputs "$out" "parallel --sshlogin"
echo "parallel --sshlogin: $good photos converted, $bad bad inputs reported, job $index stopped and resumed"

out=$work/local-out
set +e
"$root/scripts/cluster/parallel.sh" "$work/list" "$photos" "$out" -j 2 -- "${options[@]}" >/dev/null 2>&1
status=$?
set -e
# parallel's own status: the number of jobs that failed.
[ "$status" -eq "$badshards" ] || fail "parallel exited $status, not $badshards (the jobs with a broken photo)"
check_outputs "$out" "parallel"
echo "parallel: $good photos converted, $bad bad inputs reported"
