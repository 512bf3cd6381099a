/*
 * Allocates the pawn table and reads and writes its 32-byte entries as four separate atomic words.
 * PawnHashStore replaces the key word with the XOR of all four words, and PawnHashProbe undoes
 * that on its own copy, so words from two different writes almost surely give a wrong key. Until
 * InitPawnHash has succeeded once, a probe misses and a store does nothing.
 */
#include "hash/pawn_hash.h"

#include <cstdlib>
#include <cstring>

typePawnEval* PawnHash = nullptr;
uint64 PawnHashSize = 0;

int InitPawnHash(int mb, bool* failed) {
  if (failed) *failed = false;
  if (mb > 1024) mb = 1024;
  if (mb < 1) mb = 1;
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

namespace {

// An entry as four 64-bit words: the key and the three data words.
struct Words {
  uint64 w[4];
};
static_assert(sizeof(Words) == sizeof(typePawnEval));

}  // namespace

bool PawnHashProbe(uint64 key, typePawnEval* out) {
  if (!PawnHash) return false;
  uint64* slot = (uint64*)&PawnHash[key & (PawnHashSize - 1) & 0xFFFFFFFFULL];
  Words copy;
  for (int i = 0; i < 4; i++) copy.w[i] = __atomic_load_n(&slot[i], __ATOMIC_RELAXED);
  copy.w[0] ^= copy.w[1] ^ copy.w[2] ^ copy.w[3];
  memcpy(out, &copy, sizeof copy);
  // On a miss *out has been overwritten all the same, so its contents must not be used.
  return copy.w[0] == key;
}

void PawnHashStore(const typePawnEval* record) {
  if (!PawnHash) return;
  Words copy;
  memcpy(&copy, record, sizeof copy);
  const uint64 key = copy.w[0];
  copy.w[0] ^= copy.w[1] ^ copy.w[2] ^ copy.w[3];
  uint64* slot = (uint64*)&PawnHash[key & (PawnHashSize - 1) & 0xFFFFFFFFULL];
  for (int i = 0; i < 4; i++) __atomic_store_n(&slot[i], copy.w[i], __ATOMIC_RELAXED);
}
