#!/bin/bash
# Parallel-search speed: `velbrin bench DEPTH T` (a fresh hash per position)
# RUNS times (default 5) for each thread count (default 1, 2 and 4); the
# median time to finish and node rate of each, and their ratios to the first
# thread count (one thread).
# Usage: [RUNS=N] tools/smp_bench.sh [velbrin] [depth] [threads...]
# Run it on otherwise idle cores, e.g. `taskset -c 8-11 tools/smp_bench.sh`.
set -e
bin=${1:-build/bin/velbrin}
depth=${2:-13}
shift 2 || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4)
runs=${RUNS:-5}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
declare -A T N
for threads in "${counts[@]}"; do
  times=() rates=()
  for run in $(seq "$runs"); do
    start=$(date +%s%N)
    out=$("$bin" bench "$depth" "$threads")
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000000 )))
    rates+=($(echo "$out" | sed -n 's/^Nodes\/second: //p'))
  done
  T[$threads]=$(printf '%s\n' "${times[@]}" | median)
  N[$threads]=$(printf '%s\n' "${rates[@]}" | median)
  echo "threads $threads: times ${times[*]} ms, median ${T[$threads]} ms; node rates ${rates[*]}, median ${N[$threads]}"
done
first=${counts[0]}
for threads in "${counts[@]:1}"; do
  awk -v t1="${T[$first]}" -v t="${T[$threads]}" -v n1="${N[$first]}" -v n="${N[$threads]}" -v th="$threads" -v f="$first" \
    'BEGIN { printf "threads %d against %d: time-to-depth speed-up %.2f, node-rate scaling %.2f\n", th, f, t1 / t, n / n1 }'
done
