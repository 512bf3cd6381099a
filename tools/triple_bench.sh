#!/usr/bin/env bash
# Triple bases: build time and size of every 3- and 4-men material (and, with
# TRIPLE_BENCH_FIVE=1, of KRBKR and KRPKR with what they need), agreement of
# the engine's probe with the total bases over every legal position, probe
# speed, and the bench node rate with and without triple bases loaded.
#   tools/triple_bench.sh [build directory] [work directory]
# The work directory keeps the bases; a second run reuses the total bases it
# finds there. THREADS (default 8) sets the threads of the agreement check.
set -euo pipefail
BIN=$(readlink -f "${1:-build}")/bin
DIR=$(readlink -f "${2:-$(mktemp -d /tmp/triple_bench.XXXXXX)}")
THREADS=${THREADS:-8}
mkdir -p "$DIR"
cd "$DIR"
echo "binaries: $BIN, directory: $DIR"

# Long name of a short one: QRr -> KQRKR.
lungo() {
  local a="" b="" i c
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    if [[ $c == [A-Z] ]]; then a+=$c; else b+=${c^^}; fi
  done
  echo "K${a}K${b}"
}
totale() {  # builds the total bases of the names that are not there yet
  local n men
  for n in "$@"; do
    men=$((${#n} + 2))
    if [ ! -f "TarnoTotalBase/$((men < 3 ? 3 : men))/iCOMP.$(lungo "$n")" ]; then
      "$BIN/tarnogen" --mem --recurse "$n" > /dev/null
    fi
  done
}
misura() {  # label, then the command; prints wall time and peak memory
  local label=$1
  shift
  /usr/bin/time -f "$label: %e s wall, %M KB peak" "$@" 2>&1 > /dev/null | tail -1
}

P="Q R B N P"
Q=(Q R B N P)
tre=()
due=()
for a in $P; do tre+=("$a" "${a,,}"); done
for ((i = 0; i < 5; i++)); do
  for ((j = i; j < 5; j++)); do due+=("${Q[i]}${Q[j]}" "${Q[i]}${Q[j],,}"); done
done
echo "== total bases of 3 and 4 men"
totale $P "${due[@]}"
# Every 4-men material with either side to move.
quattro=()
for ((i = 0; i < 5; i++)); do
  for ((j = 0; j < 5; j++)); do
    quattro+=("${Q[i]}${Q[j],,}")
    if ((j >= i)); then quattro+=("${Q[i]}${Q[j]}" "${Q[i],,}${Q[j],,}"); fi
  done
done
echo "== triple bases of 3 and 4 men (${#tre[@]} + ${#quattro[@]} materials)"
rm -rf TarnoTripleBase
misura "triple bases of 3 and 4 men" "$BIN/tarnogen" --TarnoTripleBase --recurse "${tre[@]}" "${quattro[@]}"
du -sb TarnoTripleBase/3 TarnoTripleBase/4

cinque=()
if [ -n "${TRIPLE_BENCH_FIVE:-}" ]; then
  echo "== total bases of KRBKR and KRPKR"
  for n in RBr RPr; do
    if [ ! -f "TarnoTotalBase/5/iCOMP.$(lungo "$n")" ]; then misura "total $n" "$BIN/tarnogen" --mem --recurse "$n"; fi
  done
  echo "== triple bases of 5 men"
  misura "triple RBr Rrb" "$BIN/tarnogen" --TarnoTripleBase --recurse RBr Rrb
  misura "triple RPr Rrp with their promotions" "$BIN/tarnogen" --TarnoTripleBase --recurse RPr Rrp
  du -sb TarnoTripleBase/5
  cinque=(RBr RPr)
fi

echo "== sizes"
"$BIN/bench_triple" "$DIR" sizes | grep -E "^[345] men:"
echo "== agreement with the total bases (every legal position, both sides to move)"
materie=()
for ((i = 0; i < 5; i++)); do
  for ((j = 0; j < 5; j++)); do
    materie+=("${Q[i]}${Q[j],,}")
    if ((j >= i)); then materie+=("${Q[i]}${Q[j]}"); fi
  done
done
"$BIN/bench_triple" "$DIR" agree "$THREADS" $P "${materie[@]}" "${cinque[@]}" | tail -n +2
echo "== probe speed"
"$BIN/bench_triple" "$DIR" speed Qr Rp BN "${cinque[@]}" | tail -n +2
echo "== bench node rate"
for i in 1 2; do
  "$BIN/velbrin" bench | grep -E "^Nodes" | tr '\n' ' ' | sed 's/^/without triple bases: /'
  echo
  "$BIN/velbrin" bench 11 "$DIR/TarnoTripleBase" | grep -E "^Nodes" | tr '\n' ' ' | sed 's/^/with triple bases:    /'
  echo
done
