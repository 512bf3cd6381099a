#!/bin/bash
# Two or more builds of the parallel search side by side: `velbrin bench DEPTH
# THREADS` run RUNS times per binary, the binaries alternating run by run so
# that a change in the machine's load touches them alike. Per binary the
# median time to finish, node total, node rate and busy cores (processor time
# over wall time: how much of the time the threads search rather than wait).
# The node total to a depth shows the work a change saves or wastes even when
# the times are noisy.
# Usage: [HASH=MB] tools/smp_compare.sh DEPTH THREADS RUNS VELBRIN_A VELBRIN_B [...]
# (HASH: the bench's hash size, default 16 MB)
# Run it on otherwise idle cores, e.g. `taskset -c 8-11 tools/smp_compare.sh 13 4 5 a/velbrin b/velbrin`.
set -e
if [ $# -lt 5 ]; then
  echo "usage: $0 DEPTH THREADS RUNS VELBRIN_A VELBRIN_B [...]" >&2
  exit 2
fi
depth=$1 threads=$2 runs=$3
shift 3
bins=("$@")
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
declare -A T N R B
TIMEFORMAT='%R %U %S'
tmp=$(mktemp)
for run in $(seq "$runs"); do
  for i in "${!bins[@]}"; do
    times=$( { time "${bins[$i]}" bench "$depth" "$threads" ${HASH:+--hash "$HASH"} > "$tmp"; } 2>&1 )
    out=$(cat "$tmp")
    read -r wall user sys <<< "$times"
    ms=$(awk -v w="$wall" 'BEGIN { printf "%d", w * 1000 }')
    busy=$(awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) / w * 100 }')
    nodes=$(echo "$out" | sed -n 's/^Nodes searched: //p')
    rate=$(echo "$out" | sed -n 's/^Nodes\/second: //p')
    echo "run $run ${bins[$i]}: $ms ms, $nodes nodes, $rate nodes/s, busy cores $(awk -v b="$busy" 'BEGIN { printf "%.2f", b / 100 }')"
    T[$i]+="$ms " N[$i]+="$nodes " R[$i]+="$rate " B[$i]+="$busy "
  done
done
rm -f "$tmp"
for i in "${!bins[@]}"; do
  t=$(printf '%s\n' ${T[$i]} | median)
  n=$(printf '%s\n' ${N[$i]} | median)
  r=$(printf '%s\n' ${R[$i]} | median)
  b=$(printf '%s\n' ${B[$i]} | median)
  echo "${bins[$i]}: median $t ms, $n nodes, $r nodes/s, busy cores $(awk -v b="$b" 'BEGIN { printf "%.2f", b / 100 }') (depth $depth, $threads threads, $runs runs)"
done
