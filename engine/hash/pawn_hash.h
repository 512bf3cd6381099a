// The pawn hash: cached pawn-structure and king-shelter results. It is shared
// by all search threads without a lock; an entry whose key does not match
// only misses.
#pragma once
#include "bits.h"

struct typePawnEval {
  uint64 PAWN_HASH;
  uint8 wPfile_count, bPfile_count, OpenFileCount, locked;
  uint32 wKdanger;
  uint32 bKdanger;
  uint8 wPlight, wPdark, bPlight, bPdark;
  uint8 wPassedFiles, bPassedFiles, wDrawWeight, bDrawWeight;
  uint32 SCORE;
};
static_assert(sizeof(typePawnEval) == 32, "pawn hash entries are 32 bytes");

extern typePawnEval* PawnHash;
extern uint64 PawnHashSize;

// Resizes the pawn hash to mb megabytes (at most 1024, rounded down to a power
// of two) and returns the megabytes allocated. When the allocation fails the
// previous table is kept and its size returned; *failed is then set.
int InitPawnHash(int mb, bool* failed = nullptr);
void PawnHashReset();

// Lockless access: the stored key is the key XOR the three data words, so a
// torn entry fails the check. PawnHashProbe copies the entry for `key` into
// *out and answers whether the copy is valid for that key; PawnHashStore
// writes a record whose PAWN_HASH holds the plain key.
bool PawnHashProbe(uint64 key, typePawnEval* out);
void PawnHashStore(const typePawnEval* record);
