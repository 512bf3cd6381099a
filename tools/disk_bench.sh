#!/bin/bash
# Disk mode against --mem: for each named base, its dependencies are built once
# (in memory), then the base is built once with --mem and once on disk in two
# copies of that directory, with wall time, peak resident memory and the
# largest disk use of the disk build; the files of both builds are compared.
# CPU time is given beside wall time, as the machine may be shared.
#
# Usage: tools/disk_bench.sh [tarnogen binary] [work directory] [base ...]
# Default bases: RNr (pawnless) and NNp (with a pawn), both five men.
# The memory and disk builds of one base run one after the other.
# DISK_BENCH_MEM=0 skips the memory build (and the comparison);
# DISK_BENCH_VERIFY=1 adds --stats and a timed --verify of the disk build.
# Example, a 6-men pawnless base: DISK_BENCH_MEM=0 DISK_BENCH_VERIFY=1 tools/disk_bench.sh build/bin/tarnogen /work/six RRrr
set -euo pipefail
BIN=$(readlink -f "${1:-build/bin/tarnogen}")
DIR=${2:-$(mktemp -d /tmp/disk_bench.XXXXXX)}
shift $(( $# > 2 ? 2 : $# )) || true
BASES=("$@")
[ ${#BASES[@]} -gt 0 ] || BASES=(RNr NNp)
mkdir -p "$DIR/deps"
DIR=$(readlink -f "$DIR")
echo "tarnogen: $BIN, directory: $DIR"

# The bases a base depends on, as the generator forms them: each pawn
# promoted in turn, then each man captured (the last letter takes its place).
depends_on() {
  local n=${#1} i r c
  for ((i = 0; i < n; i++)); do
    c=${1:i:1}
    case $c in
      P) for r in Q R B N; do echo "${1:0:i}$r${1:i+1}"; done ;;
      p) for r in q r b n; do echo "${1:0:i}$r${1:i+1}"; done ;;
    esac
  done
  for ((i = 0; i < n; i++)); do
    if ((i == n - 1)); then echo "${1:0:i}"; else echo "${1:0:i}${1:n-1:1}${1:i+1:n-i-2}"; fi
  done
}

# Builds in deps/ (in memory) every dependency of base $1 that is missing.
dependencies() {
  local x y
  for x in $(depends_on "$1"); do
    for y in "$x" "$(echo "$x" | tr 'QRBNPqrbnp' 'qrbnpQRBNP')"; do
      if (cd "$DIR/deps" && "$BIN" --noload-triple --stats "$y" || true) | grep -q '^File not found'; then
        (cd "$DIR/deps" && "$BIN" --mem --recurse "$y" > /dev/null)
      fi
    done
  done
}

# Largest number of KB under $1 while process $2 runs.
disk_peak() {
  local peak=0 now
  while kill -0 "$2" 2> /dev/null; do
    now=$(du -sk "$1" 2> /dev/null | awk '{print $1}')
    [ "${now:-0}" -gt "$peak" ] && peak=$now
    sleep 0.5
  done
  echo "$peak"
}

measure() {  # label directory args...
  local label=$1 dir=$2
  shift 2
  (cd "$dir" && /usr/bin/time -f "%e %U %S %M" -o "$dir/time.txt" "$BIN" "$@" > "$dir/log.txt") &
  local pid=$!
  local peak
  peak=$(disk_peak "$dir/TarnoTotalBase" $pid)
  wait $pid || { echo "$label: failed"; tail -3 "$dir/log.txt"; exit 1; }
  read -r secs user sys kb < "$dir/time.txt"
  echo "$label: ${secs} s wall, ${user} s user + ${sys} s system, $((kb / 1024)) MB peak resident, $((peak / 1024)) MB peak on disk"
}

for B in "${BASES[@]}"; do
  dependencies "$B"
  for mode in mem disk; do
    rm -rf "$DIR/$B.$mode"
    [ "$mode" = mem ] && [ "${DISK_BENCH_MEM:-1}" = 0 ] && continue
    cp -r "$DIR/deps" "$DIR/$B.$mode"
  done
  if [ "${DISK_BENCH_MEM:-1}" != 0 ]; then
    measure "$B --mem" "$DIR/$B.mem" --mem "$B"
  fi
  measure "$B disk " "$DIR/$B.disk" "$B"
  new=$(cd "$DIR/$B.disk/TarnoTotalBase" && ls -t */*COMP.* | head -4)
  echo "$B: new files $(cd "$DIR/$B.disk/TarnoTotalBase" && ls -l $new | awk '{printf "%s %s bytes; ", $9, $5}')"
  if [ "${DISK_BENCH_MEM:-1}" != 0 ]; then
    same=yes
    for f in $new; do cmp -s "$DIR/$B.mem/TarnoTotalBase/$f" "$DIR/$B.disk/TarnoTotalBase/$f" || same=no; done
    echo "$B: the same files from --mem and from disk: $same"
  fi
  if [ "${DISK_BENCH_VERIFY:-0}" = 1 ]; then
    (cd "$DIR/$B.disk" && "$BIN" --stats "$B" | grep -v '^Adding\|^Reading\|^Directory\|^TotalBase')
    (cd "$DIR/$B.disk" && /usr/bin/time -f "$B --verify: %e s wall, %M KB peak" "$BIN" --verify "$B" 2>&1 | grep -i 'verify')
  fi
  grep '^INIZ\|^Fine' "$DIR/$B.disk/log.txt" || true
  left=$(find "$DIR/$B.disk/TarnoTotalBase" -type f ! -name 'COMP.*' ! -name 'iCOMP.*' | wc -l)
  echo "$B: work files left after the disk build: $left"
done
