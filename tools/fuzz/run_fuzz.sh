#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ (outside the CMake build) and runs
# each for a bounded time. Exits non-zero when a target crashes.
#
#   bash tools/fuzz/run_fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Default: 30 seconds, every target in TARGETS. Output, corpora and crash
# artifacts go to build-fuzz/ (or $FUZZ_OUT).
#
# Adding a target NAME: list it in TARGETS, give its sources in SOURCES[NAME]
# (tools/fuzz/fuzz_NAME.cpp with LLVMFuzzerTestOneInput plus the library files
# it needs) and, optionally, a seed program in SEEDS[NAME]: a main() taking the
# corpus directory, built without the fuzzer runtime. The word @engine among
# the sources stands for the whole engine and library without main(), built
# once per run into an archive, with the Syzygy probing library it calls.
set -euo pipefail

TARGETS=(block index triple uci fen)
declare -A SOURCES=(
  [block]="tools/fuzz/fuzz_block.cpp tarnobase/Tarno_decomp.cpp"
  [index]="tools/fuzz/fuzz_index.cpp tarnobase/Tarno_iniz.cpp tarnobase/Tarno_utilita.cpp tarnobase/Tarno_iniz_IO.cpp tarnobase/Tarno_apri.cpp tarnobase/Tarno_cache.cpp tarnobase/Tarno_decomp.cpp tarnobase/Tarno_message.cpp"
  [triple]="tools/fuzz/fuzz_triple.cpp tarnobase/TarnoTriple.cpp tarnobase/TarnoTriple_iniz.cpp tarnobase/Tarno_iniz.cpp tarnobase/Tarno_utilita.cpp tarnobase/Tarno_iniz_IO.cpp tarnobase/Tarno_apri.cpp tarnobase/Tarno_message.cpp tarnobase/Tarno_cache.cpp tarnobase/Tarno_decomp.cpp tarnobase/arrays.cpp tarnobase/zobrist_keys.cpp tarnobase/mobility.cpp"
  [uci]="tools/fuzz/fuzz_uci.cpp @engine"
  [fen]="tools/fuzz/fuzz_fen.cpp @engine"
)
declare -A SEEDS=(
  [block]="tools/fuzz/seeds_block.cpp tarnobase/Tarno_comp.cpp tarnobase/Tarno_decomp.cpp"
  [index]="tools/fuzz/seeds_index.cpp tarnobase/Tarno_comp.cpp tarnobase/Tarno_decomp.cpp"
  [triple]="tools/fuzz/seeds_triple.cpp tarnobase/TarnoTriple_codifica.cpp tarnobase/TarnoTriple_iniz.cpp tarnobase/Tarno_iniz.cpp tarnobase/Tarno_utilita.cpp tarnobase/Tarno_iniz_IO.cpp tarnobase/Tarno_apri.cpp tarnobase/Tarno_message.cpp tarnobase/Tarno_cache.cpp tarnobase/Tarno_decomp.cpp"
  [uci]="tools/fuzz/seeds_uci.cpp"
  [fen]="tools/fuzz/seeds_fen.cpp"
)

TIME=${1:-30}
shift || true
if [ "$#" -gt 0 ]; then TARGETS=("$@"); fi

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${FUZZ_OUT:-$ROOT/build-fuzz}
CXX=${FUZZ_CXX:-clang++}
FLAGS=(-std=c++20 -g -O1 -mpopcnt -I"$ROOT/tarnobase")
SANITIZE=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
mkdir -p "$OUT"
cd "$ROOT"

# The engine archive behind @engine: every engine and library source but the
# engine's main(), with the version header the CMake build would generate.
ENGINE_LIB="$OUT/engine/libvelbrin_fuzz.a"
ENGINE_BUILT=0
engine_archive() {
  [ "$ENGINE_BUILT" = 1 ] && return 0
  echo "== engine archive for the fuzz targets"
  local dir="$OUT/engine"
  rm -rf "$dir/obj"
  mkdir -p "$dir/obj" "$dir/generated"
  local version
  version=$(sed -n 's/^set(VELBRIN_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)
  sed "s/@VELBRIN_VERSION@/$version/" tarnobase/version.h.in >"$dir/generated/version.h"
  local sources=()
  while IFS= read -r f; do sources+=("$f"); done < <(find engine tarnobase -name '*.cpp' ! -path engine/uci/main.cpp | sort)
  printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} sh -c \
    'o="$1/obj/$(echo "$2" | tr / _).o"; shift 2; exec "$@" -c "$0" -o "$o"' {} "$dir" "{}" \
    "$CXX" "${FLAGS[@]}" -I"$ROOT/engine" -I"$dir/generated" "${SANITIZE[@]}" -fsanitize=fuzzer-no-link
  rm -f "$ENGINE_LIB"
  ar rcs "$ENGINE_LIB" "$dir"/obj/*.o
  ENGINE_BUILT=1
}

failed=()
for t in "${TARGETS[@]}"; do
  if [ -z "${SOURCES[$t]:-}" ]; then
    echo "run_fuzz: unknown target $t" >&2
    exit 2
  fi
  echo "== fuzz target $t: build"
  sources=${SOURCES[$t]}
  extra=()
  if [[ " $sources " == *" @engine "* ]]; then
    engine_archive
    sources=${sources//@engine/}
    extra=(-I"$ROOT/engine" -I"$OUT/engine/generated" "$ENGINE_LIB" -Wl,--wrap=exit -lpthread -lfathom)
  fi
  # shellcheck disable=SC2086
  "$CXX" "${FLAGS[@]}" "${SANITIZE[@]}" -fsanitize=fuzzer $sources "${extra[@]}" -o "$OUT/fuzz_$t"
  corpus="$OUT/corpus_$t"
  seeds="$OUT/seeds_$t"
  mkdir -p "$corpus" "$seeds"
  if [ -n "${SEEDS[$t]:-}" ]; then
    # shellcheck disable=SC2086
    "$CXX" "${FLAGS[@]}" ${SEEDS[$t]} -o "$OUT/seeds_$t.bin"
    "$OUT/seeds_$t.bin" "$seeds"
  fi
  echo "== fuzz target $t: run ${TIME}s"
  if ! "$OUT/fuzz_$t" -max_total_time="$TIME" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$OUT/crash_${t}_" "$corpus" "$seeds" 2>"$OUT/fuzz_$t.log"; then
    tail -n 40 "$OUT/fuzz_$t.log" >&2
    failed+=("$t")
  else
    grep -E "^(stat::number_of_executed_units|Done)" "$OUT/fuzz_$t.log" || true
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "run_fuzz: crash in: ${failed[*]} (artifacts in $OUT)" >&2
  exit 1
fi
echo "run_fuzz: ${#TARGETS[@]} target(s) ran ${TIME}s each without a crash"
