#!/bin/sh
# One-thread in-memory builds of pairs, side by side, each pinned to its core:
# wall, CPU and peak memory of each, and whether its files equal those of a
# finished set. Usage:
#   tools/pair_bench.sh TARNOGEN SET PAIR:CORE...
# SET is a folder holding TarnoTotalBase/3, 4 and 5 of a finished set (such as
# one built by tarnogen --mem --all 5); every build runs in a folder of its own
# under $PAIR_BENCH_DIR (default: a new one in /tmp) with copies of SET's
# bases but the pair's own, which it builds and compares with SET's.
# One PAIR:CORE measures a pair alone; four at once stand in for the memory
# traffic of a full set's many jobs. For example, before and after a change:
#   tools/pair_bench.sh old/tarnogen /tmp/all5 KRRKP:11 KRBKR:12 KQRKR:13 KNNKP:14
#   tools/pair_bench.sh build/bin/tarnogen /tmp/all5 KRRKP:11 KRBKR:12 KQRKR:13 KNNKP:14
set -e
BIN=$(readlink -f "$1")
SET=$(readlink -f "$2")
shift 2
WORK=${PAIR_BENCH_DIR:-$(mktemp -d /tmp/pair_bench.XXXXXX)}
mkdir -p "$WORK"
for job in "$@"; do
  pair=${job%%:*}
  core=${job#*:}
  d="$WORK/$pair"
  rm -rf "$d"
  mkdir -p "$d/TarnoTotalBase/5"
  cp -r "$SET/TarnoTotalBase/3" "$SET/TarnoTotalBase/4" "$d/TarnoTotalBase/"
  # The pair's own files (and its colour swap's) are what the build makes;
  # the others are linked where the file system allows, else copied.
  swap=$(echo "$pair" | sed 's/^K\([A-Z]*\)K\([A-Z]*\)$/K\2K\1/')
  for f in "$SET"/TarnoTotalBase/5/*; do
    b=${f##*.}
    [ "$b" = "$pair" ] || [ "$b" = "$swap" ] && continue
    ln "$f" "$d/TarnoTotalBase/5/" 2> /dev/null || cp "$f" "$d/TarnoTotalBase/5/"
  done
done
for job in "$@"; do
  pair=${job%%:*}
  core=${job#*:}
  (
    cd "$WORK/$pair"
    /usr/bin/time -f "%e %U %M" -o time.txt taskset -c "$core" "$BIN" --mem --threads 1 "$pair" > out.txt 2> err.txt
    same="not in SET"
    for f in TarnoTotalBase/5/*; do
      [ -e "$SET/$f" ] || continue
      [ "$same" = DIFFERENT ] || same=same
      cmp -s "$f" "$SET/$f" || same=DIFFERENT
    done
    read -r wall cpu peak < time.txt
    echo "$pair on core $core: $wall s wall, $cpu s CPU, $((peak / 1024)) MB peak, files $same"
  ) &
done
wait
