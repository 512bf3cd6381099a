#!/usr/bin/env bash
# A set of bases built through a real one-node Slurm started here: the 3-men set
# and six 4-men pairs from `tarnogen --slurm` and its submit script, against
# the same set built by --jobs, byte for byte. One pair cannot be written (a
# directory stands where its temporary file goes; the jobs run as root, which
# a read-only directory would not stop): its dependents wait for good, the
# rest finishes, and the second submission completes the set.
#
# usage: tarnogen_slurm_test.sh TARNOGEN SOURCE_DIR
# Exit status 77 (a skip) after one line when this machine cannot run it.
set -euo pipefail
TARNOGEN=$(realpath "$1")
SRC=$(realpath "$2")
source "$SRC/tools/slurm_cluster.sh"
why=$(slurm_cluster_missing)
if [ -n "$why" ]; then
  echo "SKIP: the Slurm cluster test $why"
  exit 77
fi
slurm_cluster_namespace "$0" "$@"

T=$(mktemp -d /tmp/velbrin-slurm-test.XXXXXX)
fin() {
  local rc=$?
  slurm_cluster_stop
  if [ $rc != 0 ] && [ -d "$T/cluster" ]; then tail -n 20 "$T"/cluster/*.log "$T"/jobs/*.out 2>/dev/null || true; fi
  rm -rf "$T"
  exit $rc
}
trap fin EXIT
fail() {
  echo "FAILED: $*"
  exit 1
}

NAMES=(--all 3 Qq Qr Rr QR Bn Nn)
# The reference: the same set by --jobs.
mkdir "$T/ref"
(cd "$T/ref" && "$TARNOGEN" --mem --jobs 2 "${NAMES[@]}" >/dev/null 2>&1) || fail "the --jobs build"

slurm_cluster_start "$T/cluster" 2 || fail "starting the cluster"

# Bare kings and the bishop are there already: no script for them.
mkdir "$T/set"
cd "$T/set"
"$TARNOGEN" --mem --recurse B >/dev/null 2>&1 || fail "building KBK"
# KRK cannot be written: a directory, not empty, stands where its index goes.
mkdir -p TarnoTotalBase/3/tmp.iCOMP.KRK/x
out=$("$TARNOGEN" --mem --slurm "$T/jobs" "${NAMES[@]}" 2>&1) || fail "--slurm: $out"
scripts=$(cd "$T/jobs" && ls *.sh | sort | tr '\n' ' ')
[ "$scripts" = "KBKN.sh KNK.sh KNKN.sh KPK.sh KQK.sh KQKQ.sh KQKR.sh KQRK.sh KRK.sh KRKR.sh submit.sh " ] ||
  fail "scripts written: $scripts"

declare -A ID
submit() {
  local line name id
  while read -r name id; do
    [ "$id" = present ] || ID[$name]=$id
  done < <("$T/jobs/submit.sh" || echo "SUBMIT FAILED")
  [ -z "${ID[SUBMIT]:-}" ] || fail "submit.sh"
}
# state NAME: the state of the last job of that pair.
state() { slurm_cluster_state "${ID[$1]}"; }

submit
[ ${#ID[@]} = 10 ] || fail "first submission: ${!ID[*]}"
first=("${ID[@]}")
SLURM_CLUSTER_TIMEOUT=${SLURM_TEST_TIMEOUT:-240} slurm_cluster_wait "${first[@]}" || fail "waiting for the first submission"
for n in KQK KNK KQKQ KBKN KNKN; do [ "$(state $n)" = COMPLETED ] || fail "$n: $(state $n)"; done
[ "$(state KRK)" = FAILED ] || fail "KRK: $(state KRK)"
for n in KPK KQKR KRKR KQRK; do
  [ "$(state $n)" = PENDING/DependencyNeverSatisfied ] || fail "$n: $(state $n)"
  [ ! -e "TarnoTotalBase/${#n}/COMP.$n" ] || fail "$n written"
done
[ -s "$T/jobs/KRK.out" ] || fail "KRK's job said nothing"

# The fix, and the second submission: only the five missing pairs.
rm -r TarnoTotalBase/3/tmp.iCOMP.KRK
declare -A OLD
for n in "${!ID[@]}"; do OLD[$n]=${ID[$n]}; done
ID=()
submit
[ "$(echo "${!ID[@]}" | tr ' ' '\n' | sort | tr '\n' ' ')" = "KPK KQKR KQRK KRK KRKR " ] ||
  fail "second submission: ${!ID[*]}"
for n in KPK KQKR KRKR KQRK; do
  s=$(slurm_cluster_state "${OLD[$n]}")
  [ "${s%%/*}" = CANCELLED ] || fail "the first job of $n: $s"
done
SLURM_CLUSTER_TIMEOUT=${SLURM_TEST_TIMEOUT:-240} slurm_cluster_wait "${ID[@]}" || fail "waiting for the second submission"
for n in "${!ID[@]}"; do [ "$(state "$n")" = COMPLETED ] || fail "$n: $(state "$n")"; done

# The same files, byte for byte, and nothing else.
diff -r "$T/ref/TarnoTotalBase" "$T/set/TarnoTotalBase" || fail "other files than --jobs writes"
# A third submission has nothing to do.
again=$("$T/jobs/submit.sh")
[ "$(echo "$again" | grep -vc ' present$')" = 0 ] || fail "third submission: $again"
echo "Slurm set: 10 pairs by script, one failed and resubmitted with its 4 dependents, same files as --jobs"
