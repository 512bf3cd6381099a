#!/bin/bash
# The generator's threads under ThreadSanitizer: KRKN and KNKR (a 4-men pair, a
# dozen win passes each) built by a -fsanitize=thread tarnogen on disk on one
# thread (the main thread, the decrement worker and the I/O thread), on disk on
# four compute threads beside them, and in memory on four threads; the
# dependencies and the reference --mem build (one thread) come from an ordinary
# one. The files must be the same each time and the sanitizer silent.
# Usage: tools/tsan_disk.sh TSAN_TARNOGEN TARNOGEN
set -euo pipefail
TSAN=$(readlink -f "$1")
BIN=$(readlink -f "$2")
DIR=$(mktemp -d /tmp/tsan_disk.XXXXXX)
trap 'rm -rf "$DIR"' EXIT
mkdir -p "$DIR/ref"
(cd "$DIR/ref" && "$BIN" --mem --threads 1 --recurse Rn > /dev/null)
passed=0
failed=0
for modo in "--threads 1" "--threads 4" "--mem --threads 4"; do
  rm -rf "$DIR/tsan"
  mkdir -p "$DIR/tsan/TarnoTotalBase"
  cp -r "$DIR/ref/TarnoTotalBase/3" "$DIR/ref/TarnoTotalBase/4" "$DIR/tsan/TarnoTotalBase/"
  rm "$DIR/tsan/TarnoTotalBase/4/"*COMP.K{RKN,NKR}
  # shellcheck disable=SC2086
  if ! (cd "$DIR/tsan" && TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$TSAN" $modo Rn > log.txt 2>&1); then
    cat "$DIR/tsan/log.txt"
    echo "tsan build $modo: failed"
    failed=$((failed + 1))
    continue
  fi
  rm "$DIR/tsan/log.txt"
  if ! diff -r "$DIR/ref/TarnoTotalBase" "$DIR/tsan/TarnoTotalBase"; then
    echo "tsan build $modo: files differ from the reference"
    failed=$((failed + 1))
    continue
  fi
  passed=$((passed + 1))
done
echo "tsan builds: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
