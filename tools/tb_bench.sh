#!/bin/sh
# Build time and peak memory of tarnogen in memory mode, and --verify time,
# for a few bases. Usage: tools/tb_bench.sh [tarnogen binary] [work directory]
# Each measured base is built with its dependencies already present.
# TB_BENCH_FIVE=1 adds a five-men base; TB_BENCH_ALL=N adds tarnogen --all N
# from an empty directory (every base of up to N men).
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
  (cd "all$TB_BENCH_ALL" && measure "build --all $TB_BENCH_ALL" --mem --all "$TB_BENCH_ALL")
fi
