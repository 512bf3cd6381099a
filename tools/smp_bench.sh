#!/bin/bash
# Parallel-search speed: `velbrin bench DEPTH T` (a fresh hash per position)
# three times for 1, 2 and 4 threads; the median time to finish and node rate
# of each, and their ratios to one thread.
# Usage: tools/smp_bench.sh [velbrin] [depth]
# Run it on otherwise idle cores, e.g. `taskset -c 8-11 tools/smp_bench.sh`.
set -e
bin=${1:-build/bin/velbrin}
depth=${2:-13}
median() { sort -n | sed -n 2p; }
declare -A T N
for threads in 1 2 4; do
  times=() rates=()
  for run in 1 2 3; do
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
for threads in 2 4; do
  awk -v t1="${T[1]}" -v t="${T[$threads]}" -v n1="${N[1]}" -v n="${N[$threads]}" -v th="$threads" \
    'BEGIN { printf "threads %d: time-to-depth speed-up %.2f, node-rate scaling %.2f\n", th, t1 / t, n / n1 }'
done
