#!/usr/bin/env bash
# Wall time of a set of bases built through a one-node Slurm cluster against
# the same set built by --jobs on the same cores.
#
#   tools/slurm_bench.sh TARNOGEN CORES CPUS [MEN]
#
# CORES is a taskset list (such as 0-7); the daemons, and so every job, run on
# those cores, and the node offers CPUS of them to Slurm. MEN (default 4) is the
# size of the set (--all MEN, in memory). Needs root and slurm-wlm and munge
# (tools/install_deps.sh). Prints the load, then one line per way of building.
set -euo pipefail
TARNOGEN=$(realpath "$1")
CORES=$2
CPUS=$3
MEN=${4:-4}
source "$(dirname "$(realpath "$0")")/slurm_cluster.sh"
why=$(slurm_cluster_missing)
[ -z "$why" ] || { echo "slurm_bench: $why"; exit 1; }
if [ -z "${VELBRIN_SLURM_NAMESPACE:-}" ]; then
  exec taskset -c "$CORES" bash -c 'source "$1"; shift; slurm_cluster_namespace "$@"' _ \
    "$(dirname "$(realpath "$0")")/slurm_cluster.sh" "$(realpath "$0")" "$@"
fi
T=$(mktemp -d /tmp/velbrin-slurm-bench.XXXXXX)
trap 'slurm_cluster_stop; rm -rf "$T"' EXIT
echo "load: $(uptime)"

# --jobs as it is (threads shared out among the jobs running) before the Slurm
# build, and with one thread per pair, as every Slurm job here has, after it.
jobs_build() {
  rm -rf "$T/jobs-set"
  mkdir "$T/jobs-set"
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$T/jobs-set" && "$TARNOGEN" --mem --jobs "$CPUS" "$@" --all "$MEN" >/dev/null 2>&1)
  t1=$(date +%s.%N)
  printf 'tarnogen --mem --jobs %s %s--all %s on cores %s: %.1fs\n' "$CPUS" "${*:+$* }" "$MEN" "$CORES" \
    "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"
}
jobs_build

slurm_cluster_start "$T/cluster" "$CPUS"
mkdir "$T/slurm-set"
cd "$T/slurm-set"
t0=$(date +%s.%N)
"$TARNOGEN" --mem --slurm "$T/scripts" --all "$MEN" >/dev/null 2>&1
ids=$("$T/scripts/submit.sh" | awk '{ print $2 }')
SLURM_CLUSTER_TIMEOUT=3600 slurm_cluster_wait $ids
t1=$(date +%s.%N)
n=$(echo "$ids" | wc -w)
bad=0
for j in $ids; do [ "$(slurm_cluster_state "$j")" = COMPLETED ] || bad=$((bad + 1)); done
printf 'tarnogen --mem --slurm --all %s, %s jobs on %s CPUs (cores %s): %.1fs, %s not completed\n' \
  "$MEN" "$n" "$CPUS" "$CORES" "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" "$bad"
diff -rq "$T/jobs-set/TarnoTotalBase" "$T/slurm-set/TarnoTotalBase" >/dev/null && echo "same files" || echo "FILES DIFFER"
cd /
jobs_build --threads 1
echo "load: $(uptime)"
