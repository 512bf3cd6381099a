#!/bin/bash
# One-thread node rates of two builds: `velbrin bench` of each build on
# PAIRS cores each at once (default 5), then again with the cores swapped,
# so that no build keeps the faster cores. Prints every run's node rate and
# the mean of each build.
# Usage: tools/nps_compare.sh VELBRIN_A VELBRIN_B [FIRST_CORE] [PAIRS]
# (cores FIRST_CORE .. FIRST_CORE + 2 * PAIRS - 1, default 1-10; run it on
# otherwise idle cores)
set -e
a=$1
b=$2
first=${3:-1}
pairs=${4:-5}
[ -x "$a" ] && [ -x "$b" ] || { echo "usage: $0 VELBRIN_A VELBRIN_B [FIRST_CORE] [PAIRS]" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for round in 1 2; do
  for i in $(seq 0 $((pairs - 1))); do
    ca=$((first + i)) cb=$((first + pairs + i))
    [ "$round" = 2 ] && { t=$ca; ca=$cb; cb=$t; }
    (taskset -c "$ca" "$a" bench | sed -n 's/^Nodes\/second: /A /p' >>"$out") &
    (taskset -c "$cb" "$b" bench | sed -n 's/^Nodes\/second: /B /p' >>"$out") &
  done
  wait
done
sort "$out" | awk '{ r[$1] = r[$1] " " $2; s[$1] += $2; n[$1]++ }
  END { printf "A:%s, mean %.0f\nB:%s, mean %.0f\nB against A: %.3f\n", r["A"], s["A"] / n["A"], r["B"], s["B"] / n["B"], (s["B"] / n["B"]) / (s["A"] / n["A"]) }'
