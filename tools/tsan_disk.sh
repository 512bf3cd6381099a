#!/bin/bash
# The disk mode's three threads under ThreadSanitizer: KRKN and KNKR (a 4-men
# pair, a dozen win passes each) built on disk by a -fsanitize=thread tarnogen,
# the dependencies and the reference --mem build by an ordinary one; the files
# must be the same and the sanitizer silent.
# Usage: tools/tsan_disk.sh TSAN_TARNOGEN TARNOGEN
set -euo pipefail
TSAN=$(readlink -f "$1")
BIN=$(readlink -f "$2")
DIR=$(mktemp -d /tmp/tsan_disk.XXXXXX)
trap 'rm -rf "$DIR"' EXIT
mkdir -p "$DIR/ref" "$DIR/tsan/TarnoTotalBase"
(cd "$DIR/ref" && "$BIN" --mem --recurse Rn > /dev/null)
cp -r "$DIR/ref/TarnoTotalBase/3" "$DIR/ref/TarnoTotalBase/4" "$DIR/tsan/TarnoTotalBase/"
rm "$DIR/tsan/TarnoTotalBase/4/"*COMP.K{RKN,NKR}
if ! (cd "$DIR/tsan" && TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$TSAN" Rn > log.txt 2>&1); then
  cat "$DIR/tsan/log.txt"
  echo "tsan disk build: 0 passed, 1 failed"
  exit 1
fi
if ! diff -r "$DIR/ref/TarnoTotalBase" "$DIR/tsan/TarnoTotalBase"; then
  echo "tsan disk build: 0 passed, 1 failed (files differ from --mem)"
  exit 1
fi
echo "tsan disk build: 1 passed, 0 failed"
