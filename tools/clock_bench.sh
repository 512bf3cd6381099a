#!/bin/bash
# Longer clock matches of the engine against itself (see clock_match.py):
# complete games at 1+0.05 s and 5+0 s, with and without the alternative time
# usage, and 5 s per 20 and per 40 moves. Usage: tools/clock_bench.sh [velbrin] [games]
set -e
here=$(dirname "$0")
bin=${1:-build/bin/velbrin}
games=${2:-8}
run() {
  echo "== $*"
  python3 "$here/clock_match.py" --engine "$bin" --games "$games" --jobs 4 "$@"
}
status=0
run --base-ms 1000 --inc-ms 50 || status=1
run --base-ms 1000 --inc-ms 50 --option AlternativeTimeUsage true || status=1
run --base-ms 5000 --min-share-at-40 0.2 || status=1
run --base-ms 5000 --min-share-at-40 0.2 --option AlternativeTimeUsage true || status=1
run --base-ms 5000 --movestogo 20 || status=1
run --base-ms 5000 --movestogo 40 --option AlternativeTimeUsage true || status=1
exit $status
