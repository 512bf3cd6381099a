/*
 * Allocates and clears the global pawn hash table; when a resize fails, the old table and its size
 * stay in use.
 */
#include "pawn_hash.h"

#include <cstdlib>
#include <cstring>

typePawnEval* PawnHash = nullptr;
uint64 PawnHashSize = 0;

int InitPawnHash(int mb, bool* failed) {
  if (failed) *failed = false;
  if (mb > 1024) mb = 1024;
  if (mb < 1) mb = 1;
  // Rounds down to a power of two: for 100 MB, BSR gives 6, hence 64 MB.
  const uint64 bytes = (1ULL << 20) << BSR((uint64)mb);
  void* table = aligned_alloc(64, bytes);
  if (!table) {
    if (failed) *failed = true;
    return (int)((PawnHashSize * sizeof(typePawnEval)) >> 20);
  }
  free(PawnHash);
  PawnHash = (typePawnEval*)table;
  PawnHashSize = bytes / sizeof(typePawnEval);
  PawnHashReset();
  return (int)(bytes >> 20);
}

void PawnHashReset() {
  if (PawnHash) memset(PawnHash, 0, PawnHashSize * sizeof(typePawnEval));
}
