#!/bin/bash
# Parallel-search speed: `velbrin bench DEPTH T` (a fresh hash per position)
# RUNS times (default 5) for each thread count (default 1, 2 and 4), the counts
# alternating run by run; the median time to finish and node rate of each, and
# their ratios to the first thread count (one thread).
# Usage: [RUNS=N] [HASH=MB] tools/smp_bench.sh [velbrin] [depth] [threads...]
# (HASH: the bench's hash size, default 16 MB)
# Run it on otherwise idle cores, e.g. `taskset -c 8-11 tools/smp_bench.sh`.
set -e
bin=${1:-build/bin/velbrin}
depth=${2:-13}
shift 2 || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4)
runs=${RUNS:-5}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
declare -A TS RS T N
# Rounds: each round runs every thread count once, so that a change in the
# machine's load touches all counts alike.
for run in $(seq "$runs"); do
  for threads in "${counts[@]}"; do
    start=$(date +%s%N)
    out=$("$bin" bench "$depth" "$threads" ${HASH:+--hash "$HASH"})
    end=$(date +%s%N)
    TS[$threads]+="$(( (end - start) / 1000000 )) "
    RS[$threads]+="$(echo "$out" | sed -n 's/^Nodes\/second: //p') "
  done
done
for threads in "${counts[@]}"; do
  T[$threads]=$(printf '%s\n' ${TS[$threads]} | median)
  N[$threads]=$(printf '%s\n' ${RS[$threads]} | median)
  echo "threads $threads: times ${TS[$threads]}ms, median ${T[$threads]} ms; node rates ${RS[$threads]}, median ${N[$threads]}"
done
first=${counts[0]}
for threads in "${counts[@]:1}"; do
  awk -v t1="${T[$first]}" -v t="${T[$threads]}" -v n1="${N[$first]}" -v n="${N[$threads]}" -v th="$threads" -v f="$first" \
    'BEGIN { printf "threads %d against %d: time-to-depth speed-up %.2f, node-rate scaling %.2f\n", th, f, t1 / t, n / n1 }'
done
