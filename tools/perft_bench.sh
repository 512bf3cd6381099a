#!/bin/bash
# Perft speed of the engine binary: nodes per second of `velbrin perft DEPTH`
# on the initial position (default depth 6, 119060324 nodes).
# Usage: tools/perft_bench.sh [path/to/velbrin] [depth]
set -euo pipefail
bin=${1:-build/bin/velbrin}
depth=${2:-6}
start=$(date +%s.%N)
total=$("$bin" perft "$depth" | sed -n 's/^Nodes searched: //p')
end=$(date +%s.%N)
awk -v n="$total" -v a="$start" -v b="$end" -v d="$depth" \
  'BEGIN { t = b - a; printf "perft %d: %d nodes in %.2f s = %.1f Mnodes/s\n", d, n, t, n / t / 1e6 }'
