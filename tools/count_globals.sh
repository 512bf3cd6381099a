#!/usr/bin/env bash
# Counts the mutable namespace-scope variables of engine/: every object with
# static storage duration defined at namespace scope (global, in a named or an
# anonymous namespace, or `static` in a file) that is not const.
#
#   bash tools/count_globals.sh [BUILD_DIR] [-v]
#
# How it counts: from the compiler's own output, not from the text. Each
# engine source's object file in BUILD_DIR (default build/) is listed with
# objdump -t; a data object (flag O) in a writable section (.bss, .data,
# .tbss, .tdata and their named variants) is a mutable variable, while const
# and constexpr objects land in read-only sections (.rodata, .data.rel.ro)
# and are not counted. Left out: function-local statics (mangled _ZZ...) with
# their guard words (_ZGV), and what the compiler adds by itself (typeinfo,
# DW.ref. words, the iostream initialiser). An array or a record counts once.
# With -v every variable is listed with its file.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
VERBOSE=${2:-}
[ "$BUILD" = -v ] && { BUILD=$ROOT/build; VERBOSE=-v; }
cd "$ROOT"
list=$(
  find engine -name '*.cpp' | sort | while read -r src; do
    rel=${src#engine/}
    dir=velbrin_core.dir
    [ "$rel" = uci/main.cpp ] && dir=velbrin.dir
    obj="$BUILD/engine/CMakeFiles/$dir/$rel.o"
    if [ ! -f "$obj" ]; then
      echo "count_globals: no object for $src in $BUILD (build first)" >&2
      exit 2
    fi
    objdump -t "$obj" | awk -v f="$src" '$0 ~ / O / {
      sec = ""; for (i = 1; i <= NF; i++) if ($i ~ /^\./) { sec = $i; break }
      if (sec ~ /^\.(bss|data|tbss|tdata)/ && sec !~ /^\.data\.rel\.ro/) print $NF " " f
    }'
  done | grep -Ev '^(_ZZ|_ZGV|_ZTI|_ZTS|_ZStL8__ioinit|DW\.ref\.|\.L)' | sort -u -k1,1
)
if [ "$VERBOSE" = -v ]; then
  printf '%s\n' "$list" | c++filt | awk '{ f = $NF; $NF = ""; print f ": " $0 }' | sort
fi
echo "mutable namespace-scope variables in engine/: $(printf '%s\n' "$list" | grep -c .)"
