#!/bin/bash
# One pair built on different numbers of threads: wall time, CPU time, peak
# resident memory and (on disk) the largest disk use of each build, and whether
# the files are the same byte for byte. The machine's load is printed before
# and after each build, as it may be shared.
#
# Usage: tools/threads_bench.sh TARNOGEN DEPS_DIR BASE [THREADS ...]
# DEPS_DIR holds TarnoTotalBase/ with every base BASE depends on; each build
# runs in DEPS_DIR/threads_N, where the dependencies are linked.
# MODE=--mem (the default) builds in memory, MODE=disk on disk.
# CPUS_N (such as CPUS_1=11 CPUS_8=7-14) is the taskset core list of the build on
# N threads (default: no taskset). Default threads: 1 8.
# Example: MODE=--mem CPUS_1=11 CPUS_8=7-14 tools/threads_bench.sh build/bin/tarnogen /tmp/five KRPKR 1 8
set -euo pipefail
BIN=$(readlink -f "$1")
DEPS=$(readlink -f "$2")
BASE=$3
shift 3
FILI=("$@")
[ ${#FILI[@]} -gt 0 ] || FILI=(1 8)
MODE=${MODE:---mem}
opzioni=()
[ "$MODE" = "disk" ] || opzioni=("$MODE")
primo=""
for n in "${FILI[@]}"; do
  d="$DEPS/threads_$n"
  rm -rf "$d"
  mkdir -p "$d/TarnoTotalBase"
  for m in "$DEPS"/TarnoTotalBase/*/; do
    men=$(basename "$m")
    mkdir -p "$d/TarnoTotalBase/$men"
    for f in "$m"*; do [ -f "$f" ] && ln -s "$f" "$d/TarnoTotalBase/$men/"; done
  done
  # The pair itself is built afresh (its finished files replace any links).
  cpus_var="CPUS_$n"
  cpus=${!cpus_var:-}
  prefisso=()
  [ -n "$cpus" ] && prefisso=(taskset -c "$cpus")
  echo "== $BASE, $MODE, $n thread(s) ${cpus:+on cores $cpus}"
  uptime
  picco_disco=0
  (cd "$d" && /usr/bin/time -f "wall %e s, CPU %U+%S s, peak memory %M KB" "${prefisso[@]}" "$BIN" "${opzioni[@]}" \
    --threads "$n" "$BASE" > build.log 2> time.log) &
  pid=$!
  while kill -0 "$pid" 2> /dev/null; do
    u=$(du -s --block-size=1M "$d/TarnoTotalBase" 2> /dev/null | cut -f1)
    [ "${u:-0}" -gt "$picco_disco" ] && picco_disco=$u
    sleep 1
  done
  wait "$pid" || { cat "$d/build.log" "$d/time.log"; echo "build failed"; exit 1; }
  uptime
  grep -E "^wall" "$d/time.log"
  grep -E "^Fine " "$d/build.log"
  echo "peak disk use of the directory: $picco_disco MB"
  if [ -z "$primo" ]; then
    primo=$d
  elif diff -r "$primo/TarnoTotalBase" "$d/TarnoTotalBase" > /dev/null; then
    echo "same files as on ${FILI[0]} thread(s)"
  else
    echo "FILES DIFFER from the build on ${FILI[0]} thread(s)"
    exit 1
  fi
done
