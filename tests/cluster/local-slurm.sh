# SPDX-License-Identifier: MIT
# Sourced: a one-node Slurm private to the caller (munged, slurmctld and
# slurmd started by PID, their configuration, state, spool, logs and munge
# key in a folder of the caller's, on free ports), and the helpers around
# it. The caller keeps an array `daemons` of the PIDs and calls
# stop_daemons when it ends (a trap), and defines fail MESSAGE.

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

wait_for() { # seconds, command...
  local limit=$1
  shift
  for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Each daemon gets SIGTERM, and SIGKILL if still there after 5 s.
stop_daemons() {
  local pid
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${daemons[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
}

# Starts the node "node0" with the given CPUs, its folder s; exports
# SLURM_CONF for the client commands; the completion log is s/jobcomp.txt.
# The scheduler starts the next task as soon as one ends (by default it
# waits up to 3 s between passes, which would swamp tasks of seconds).
start_local_slurm() { # folder, cpus
  local s=$1 cpus=$2 host started
  mkdir -p "$s/state" "$s/spool" "$s/munge"
  head -c 1024 /dev/urandom >"$s/munge/key"
  chmod 400 "$s/munge/key"
  munged -F --force --key-file="$s/munge/key" --socket="$s/munge/socket" --pid-file="$s/munge/pid" \
    --log-file="$s/munge/log" --seed-file="$s/munge/seed" >/dev/null 2>&1 &
  daemons+=($!)
  wait_for 5 test -S "$s/munge/socket" || fail "munged did not start"
  host=$(hostname -s)
  cat >"$s/slurm.conf" <<EOF
ClusterName=mervane
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
AuthInfo=socket=$s/munge/socket
CredType=cred/munge
StateSaveLocation=$s/state
SlurmdSpoolDir=$s/spool
SlurmctldPidFile=$s/slurmctld.pid
SlurmdPidFile=$s/slurmd.pid
SlurmctldLogFile=$s/slurmctld.log
SlurmdLogFile=$s/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
JobCompType=jobcomp/filetxt
JobCompLoc=$s/jobcomp.txt
JobAcctGatherType=jobacct_gather/none
MpiDefault=none
ReturnToService=2
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
MinJobAge=2
NodeName=node0 NodeHostname=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=main Nodes=node0 Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$s/slurm.conf
  started=$(date +%s.%N)
  slurmctld -D -i -f "$s/slurm.conf" >/dev/null 2>&1 &
  daemons+=($!)
  slurmd -D -N node0 -f "$s/slurm.conf" >/dev/null 2>&1 &
  daemons+=($!)
  node_idle() { [ "$(sinfo -h -n node0 -o %T 2>/dev/null)" = idle ]; }
  wait_for 20 node_idle || { tail -5 "$s/slurmctld.log" "$s/slurmd.log"; fail "the Slurm node did not come up"; }
  printf 'Slurm up in %.1f s\n' "$(echo "$(date +%s.%N) - $started" | bc)"
}
