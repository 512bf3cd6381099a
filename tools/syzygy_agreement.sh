#!/usr/bin/env bash
# Agreement of the own total bases with the Syzygy WDL over every position of
# every 3- and 4-men material (the test suite compares a fixed sample): builds
# all 4-men total bases once, then compares each material in a process of its
# own, JOBS at a time, and prints the counts compared and every mismatch.
#   tools/syzygy_agreement.sh [build directory] [work directory]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BIN=$(readlink -f "${1:-build}")/bin
DIR=$(readlink -f "${2:-$(mktemp -d /tmp/syzygy_agreement.XXXXXX)}")
JOBS=${JOBS:-2}
mkdir -p "$DIR"
echo "binaries: $BIN, directory: $DIR, jobs: $JOBS"
if [ ! -f "$DIR/TarnoTotalBase/4/iCOMP.KQKR" ]; then
  (cd "$DIR" && "$BIN/tarnogen" --mem --all 4 --jobs "$JOBS" | tail -1)
fi
sets="K KQ KR KB KN KP KQQ KQR KQB KQN KQP KRR KRB KRN KRP KBB KBN KBP KNN KNP KPP"
materials=()
for w in $sets; do
  for b in $sets; do
    men=$((${#w} + ${#b}))
    if [ $men -ge 3 ] && [ $men -le 4 ]; then materials+=("${w}v${b}"); fi
  done
done
# A material whose log already holds its counts is not compared again (a
# stopped run goes on where it stopped).
for m in "${materials[@]}"; do
  grep -qs "^compared " "$DIR/$m.log" || echo "$m"
done | xargs -P "$JOBS" -I{} sh -c \
  "VELBRIN_AGREEMENT_ALL=1 VELBRIN_AGREEMENT_MATERIAL={} VELBRIN_AGREEMENT_BASES='$DIR' \
   '$BIN/engine_tests' --gtest_filter='SyzygyAgreement.*' > '$DIR/{}.log' 2>&1 || true"
total=0
bad=0
for m in "${materials[@]}"; do
  line=$(grep -h "^${m}: " "$DIR/$m.log" || echo "$m: no result")
  echo "$line"
  n=$(grep -h "^compared " "$DIR/$m.log" | awk '{print $2, $4}')
  total=$((total + ${n% *}))
  bad=$((bad + ${n#* }))
  grep -h "^mismatch: " "$DIR/$m.log" || true
done
echo "all materials: $total positions compared, $bad mismatches"
