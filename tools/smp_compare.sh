#!/bin/bash
# Two or more builds of the parallel search side by side: `velbrin bench DEPTH
# THREADS` run RUNS times per binary, the binaries alternating run by run so
# that a change in the machine's load touches them alike. Per binary the
# median time to finish, node total and node rate. The node total to a depth
# shows the work a change saves or wastes even when the times are noisy.
# Usage: tools/smp_compare.sh DEPTH THREADS RUNS VELBRIN_A VELBRIN_B [...]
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
declare -A T N R
for run in $(seq "$runs"); do
  for i in "${!bins[@]}"; do
    start=$(date +%s%N)
    out=$("${bins[$i]}" bench "$depth" "$threads")
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    nodes=$(echo "$out" | sed -n 's/^Nodes searched: //p')
    rate=$(echo "$out" | sed -n 's/^Nodes\/second: //p')
    echo "run $run ${bins[$i]}: $ms ms, $nodes nodes, $rate nodes/s"
    T[$i]+="$ms " N[$i]+="$nodes " R[$i]+="$rate "
  done
done
for i in "${!bins[@]}"; do
  t=$(printf '%s\n' ${T[$i]} | median)
  n=$(printf '%s\n' ${N[$i]} | median)
  r=$(printf '%s\n' ${R[$i]} | median)
  echo "${bins[$i]}: median $t ms, $n nodes, $r nodes/s (depth $depth, $threads threads, $runs runs)"
done
