#!/bin/sh
# Build time and peak memory of tarnogen in memory mode, and --verify time,
# for a few bases. Usage: tools/tb_bench.sh [tarnogen binary] [work directory]
# Each measured base is built with its dependencies already present.
# TB_BENCH_FIVE=1 adds a five-men base; TB_BENCH_ALL=N adds tarnogen --all N
# from an empty directory (every base of up to N men) and then --verify --all N,
# with the wall time and the peak of the memory of all jobs together;
# TB_BENCH_JOBS=J runs those with --jobs J (default: the number of cores).
set -e
BIN=$(readlink -f "${1:-build/bin/tarnogen}")
DIR=${2:-$(mktemp -d /tmp/tb_bench.XXXXXX)}
mkdir -p "$DIR"
cd "$DIR"
quiet() { "$BIN" "$@" > /dev/null; }
measure() {
  label=$1; shift
  /usr/bin/time -f "$label: %e s wall, %M KB peak" "$BIN" "$@" 2>&1 > /dev/null | tail -1
}
# The same for a run of many jobs: the peak is the sum over the process and its
# children, sampled every second.
measure_jobs() {
  label=$1; shift
  start=$(date +%s.%N)
  "$BIN" "$@" > "$label.out" 2> "$label.err" &
  pid=$!
  peak=0
  while kill -0 "$pid" 2> /dev/null; do
    s=$(ps -o rss= -p "$pid" --ppid "$pid" | awk '{t += $1} END {print t + 0}')
    [ "$s" -gt "$peak" ] && peak=$s
    sleep 1
  done
  wait "$pid" || echo "$label: exit status $?"
  end=$(date +%s.%N)
  echo "$label: $(awk "BEGIN {printf \"%.1f\", $end - $start}") s wall, $peak KB peak of all jobs together"
}
echo "tarnogen: $BIN, directory: $DIR"
quiet --mem --recurse Q R    # KQK, KRK and the bare kings
measure "build KPK" --mem --recurse P
measure "verify KPK" --verify P
quiet --mem --recurse r q n
measure "build KQKR" --mem Qr
measure "verify KQKR" --verify Qr
measure "build KRKN" --mem Rn
measure "verify KRKN" --verify Rn
if [ -n "$TB_BENCH_FIVE" ]; then
  quiet --mem --recurse RN Rr Nr
  measure "build KRNKR" --mem RNr
  measure "verify KRNKR" --verify RNr
fi
if [ -n "$TB_BENCH_ALL" ]; then
  mkdir -p "all$TB_BENCH_ALL"
  J=${TB_BENCH_JOBS:+--jobs $TB_BENCH_JOBS}
  cd "all$TB_BENCH_ALL"
  measure_jobs "build--all$TB_BENCH_ALL" --mem --all "$TB_BENCH_ALL" $J
  tail -1 "build--all$TB_BENCH_ALL.out"
  measure_jobs "verify--all$TB_BENCH_ALL" --verify --all "$TB_BENCH_ALL" $J
  echo "verify: $(grep -c '^Verify ' "verify--all$TB_BENCH_ALL.out") pairs, $(grep '^Verify ' "verify--all$TB_BENCH_ALL.out" | awk '{m += $(NF-1)} END {print m + 0}') mismatches"
fi
