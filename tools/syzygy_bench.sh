#!/usr/bin/env bash
# Syzygy probing: node rate, time to depth, tablebase hits and the share of
# nodes that probe on eight endgame positions of 6 to 9 men, searched with and
# without SyzygyPath; then the bench node rate without and with the tables
# (RUNS runs of each, alternating, and their medians).
#   tools/syzygy_bench.sh [build directory] [Syzygy folder] [depth]
# Run it on idle cores, e.g. taskset -c 13-14 tools/syzygy_bench.sh.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(readlink -f "${1:-build}")/bin
TABLES=$(readlink -f "${2:-$SRC/../shared/syzygy}")
DEPTH=${3:-16}
positions=(
  "8/5pk1/8/8/3R4/6P1/r5K1/8 w - - 0 1"
  "8/8/4kp2/6p1/5K2/4PP2/8/8 w - - 0 1"
  "8/3k4/8/2pP4/2P5/3K4/8/1B6 w - - 0 1"
  "8/6k1/6p1/4R3/5P2/6K1/r7/8 b - - 0 1"
  "8/2k5/2p5/3pN3/3P4/2K5/8/6b1 w - - 0 1"
  "8/5pk1/6p1/8/3R4/6P1/r4PK1/8 w - - 0 1"
  "8/4kp2/6p1/3PP3/5K2/8/6P1/8 w - - 0 1"
  "8/1p3k2/p5p1/4R3/1r6/6P1/5PK1/8 b - - 0 1"
)
search() {  # $1 path option ("" for none), $2 FEN: the last info line with a pv, and the time to depth
  {
    echo uci
    [ -n "$1" ] && echo "setoption name SyzygyPath value $1"
    echo "position fen $2"
    echo "go depth $DEPTH"
    sleep 0.2
    while ! grep -q bestmove "$OUT" 2>/dev/null; do sleep 0.1; done
    echo quit
  } | "$BIN/velbrin" > "$OUT"
  grep " pv " "$OUT" | tail -1
}
OUT=$(mktemp)
printf '%-44s %-5s %10s %9s %8s %9s %7s\n' position path nodes nps ms tbhits probe%
for fen in "${positions[@]}"; do
  for path in "" "$TABLES"; do
    line=$(search "$path" "$fen")
    nodes=$(echo "$line" | sed -n 's/.* nodes \([0-9]*\).*/\1/p')
    nps=$(echo "$line" | sed -n 's/.* nps \([0-9]*\).*/\1/p')
    ms=$(echo "$line" | sed -n 's/.* time \([0-9]*\).*/\1/p')
    hits=$(echo "$line" | sed -n 's/.* tbhits \([0-9]*\).*/\1/p')
    hits=${hits:-0}
    share=$(awk -v h="$hits" -v n="$nodes" 'BEGIN { printf "%.2f", n ? 100 * h / n : 0 }')
    printf '%-44s %-5s %10s %9s %8s %9s %7s\n' "${fen%% [wb] *}" "$([ -n "$path" ] && echo yes || echo no)" \
      "$nodes" "$nps" "$ms" "$hits" "$share"
  done
done
rm -f "$OUT"
RUNS=${RUNS:-5}
rate() { "$BIN/velbrin" bench "$@" 2>&1 | sed -n 's/^Nodes\/second: //p'; }
without=()
with=()
for i in $(seq "$RUNS"); do
  without+=("$(rate)")
  with+=("$(rate 11 --syzygy "$TABLES")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "bench nodes/second without SyzygyPath: ${without[*]} (median $(median "${without[@]}"))"
echo "bench nodes/second with SyzygyPath:    ${with[*]} (median $(median "${with[@]}"))"
echo "bench nodes: $("$BIN/velbrin" bench 2>&1 | sed -n 's/^Nodes searched: //p') without," \
  "$("$BIN/velbrin" bench 11 --syzygy "$TABLES" 2>&1 | sed -n 's/^Nodes searched: //p') with"
