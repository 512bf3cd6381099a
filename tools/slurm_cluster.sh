# A one-node Slurm cluster on this machine for tests and benchmarks, to be
# sourced by bash. Run it inside its own PID and network namespaces
# (slurm_cluster_namespace): whatever is left when the namespace's first process
# ends is killed by the kernel with it. The daemons listen on two ports found
# free at the start, so two runs at the same time do not meet.
#
#   slurm_cluster_namespace "$0" "$@"   # re-runs the calling script inside them
#   slurm_cluster_start DIR CPUS        # munged, slurmctld, slurmd; SLURM_CONF set
#   slurm_cluster_wait IDS...           # until each job has settled
#   slurm_cluster_stop                  # cancels the jobs, stops the daemons by pid
#
# Needs root and Debian's slurm-wlm and munge (tools/install_deps.sh).

# Why the cluster cannot run here, in one line; nothing when it can.
slurm_cluster_missing() {
  if [ "$(id -u)" != 0 ]; then echo "needs root"; return; fi
  local p
  for p in munged slurmctld slurmd sbatch squeue scancel unshare ss; do
    command -v "$p" >/dev/null 2>&1 || PATH="$PATH:/usr/sbin:/sbin" command -v "$p" >/dev/null 2>&1 ||
      { echo "needs $p (Debian's slurm-wlm and munge: tools/install_deps.sh)"; return; }
  done
}

slurm_cluster_namespace() {
  if [ -z "${VELBRIN_SLURM_NAMESPACE:-}" ]; then
    export VELBRIN_SLURM_NAMESPACE=1
    exec unshare --pid --mount --fork --mount-proc --kill-child -- bash "$@"
  fi
}

# A TCP port nothing listens on, other than $1.
slurm_cluster_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    [ "$p" != "${1:-}" ] || continue
    ss -Hltn "sport = :$p" 2>/dev/null | grep -q . || break
  done
  echo "$p"
}

SLURM_CLUSTER_PIDS=()

slurm_cluster_start() {
  local dir=$1 cpus=$2 node mem p1 p2
  PATH="$PATH:/usr/sbin:/sbin"
  node=$(hostname -s)
  # Less than the machine has, so that slurmd never finds too little.
  mem=$(awk '/^MemTotal:/ { print int($2 / 1024 * 0.8) }' /proc/meminfo)
  p1=$(slurm_cluster_port)
  p2=$(slurm_cluster_port "$p1")
  mkdir -p "$dir/state" "$dir/spool"
  : > "$dir/plugstack.conf"
  head -c 1024 /dev/urandom > "$dir/munge.key"
  chmod 400 "$dir/munge.key"
  cat > "$dir/slurm.conf" <<EOF
ClusterName=velbrin
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$p1
SlurmdPort=$p2
MailProg=/bin/true
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
PlugStackConfig=$dir/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SchedulerParameters=batch_sched_delay=0,sched_min_interval=100000
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
MpiDefault=none
ReturnToService=2
MinJobAge=3600
SlurmdParameters=config_overrides
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$mem State=UNKNOWN
PartitionName=main Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF="$dir/slurm.conf"
  munged -F --force --key-file="$dir/munge.key" --socket="$dir/munge.socket" --pid-file="$dir/munged.pid" \
    --log-file="$dir/munged.log" --seed-file="$dir/munged.seed" 2>"$dir/munged.stderr" &
  SLURM_CLUSTER_PIDS+=($!)
  local i
  for i in $(seq 100); do [ -S "$dir/munge.socket" ] && break; sleep 0.1; done
  slurmctld -D -c -f "$SLURM_CONF" >"$dir/slurmctld.stderr" 2>&1 &
  SLURM_CLUSTER_PIDS+=($!)
  slurmd -D -N "$node" -f "$SLURM_CONF" >"$dir/slurmd.stderr" 2>&1 &
  SLURM_CLUSTER_PIDS+=($!)
  for i in $(seq 300); do
    case $(sinfo -h -o %T 2>/dev/null) in idle*) return 0 ;; esac
    sleep 0.1
  done
  echo "the Slurm node did not come up; logs in $dir" >&2
  tail -n 5 "$dir"/*.log "$dir"/*.stderr >&2 || true
  return 1
}

# State of a job (COMPLETED, FAILED, PENDING/DependencyNeverSatisfied, ...).
slurm_cluster_state() {
  squeue -h -t all -j "$1" -o '%T %r' 2>/dev/null | awk '{ print $1 == "PENDING" ? $1 "/" $2 : $1 }'
}

# Waits, at most $SLURM_CLUSTER_TIMEOUT seconds (default 300), until every job
# named has ended or waits for a dependency that failed.
slurm_cluster_wait() {
  local t0=$SECONDS j s busy
  while :; do
    busy=0
    for j; do
      s=$(slurm_cluster_state "$j")
      case $s in COMPLETED | FAILED | CANCELLED* | TIMEOUT | OUT_OF_MEMORY | NODE_FAIL | PENDING/DependencyNeverSatisfied) ;; *) busy=1 ;; esac
    done
    [ $busy = 0 ] && return 0
    if [ $((SECONDS - t0)) -ge "${SLURM_CLUSTER_TIMEOUT:-300}" ]; then
      echo "jobs still running after ${SLURM_CLUSTER_TIMEOUT:-300}s" >&2
      squeue -t all -o '%i %j %T %r' >&2
      return 1
    fi
    sleep 0.2
  done
}

slurm_cluster_stop() {
  [ ${#SLURM_CLUSTER_PIDS[@]} -gt 0 ] || return 0
  scancel --full --user=root >/dev/null 2>&1 || true
  local p i
  # slurmd, slurmctld, munged: the reverse of their start.
  for ((i = ${#SLURM_CLUSTER_PIDS[@]} - 1; i >= 0; i--)); do
    p=${SLURM_CLUSTER_PIDS[i]}
    kill -TERM "$p" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  SLURM_CLUSTER_PIDS=()
}
