// Transposition table and PV hash.
#pragma once
#include "position.h"

struct typeHash {
  uint32 hash;
  uint8 flags, age, DepthUpper, DepthLower;
  sint16 ValueUpper, ValueLower;
  uint16 move;
  uint8 rev, _2;
};
static_assert(sizeof(typeHash) == 16, "transposition entries are 16 bytes");

struct typePVHash {
  uint64 hash;
  sint32 Value;
  uint16 move;
  uint8 depth, age;
};
static_assert(sizeof(typePVHash) == 16, "PV entries are 16 bytes");

constexpr uint64 PV_HASH_SIZE = 65536;

extern typeHash* HashTable;
extern uint64 HASH_SIZE, HashMask;
extern typePVHash* PVHashTable;
extern uint8 AGE;
extern bool FLAG_HASH_INIT;

// Resizes the transposition table to mb megabytes rounded down to a power of
// two, clears both tables and returns the megabytes allocated. When the
// allocation fails the previous table is kept (and cleared); *failed is set.
int InitHash(int mb, bool* failed = nullptr);
void HashClear();
void IncrementAge();

// Bucket of a key in the transposition table: four entries from a multiple of 4.
static inline typeHash* HashBucket(uint64 key) { return HashTable + ((uint32)key & HashMask); }
static inline uint32 HashCheck(uint64 key) { return (uint32)(key >> 32); }

// Marks an entry as used by the current search. Entries already marked are
// not written again: a hit then leaves the line clean in the other threads'
// caches.
static inline void RefreshAge(typeHash* e) {
  if (e->age != AGE) e->age = AGE;
}

// Entry flags.
enum : uint8 {
  FLAG_LOWER = 1,      // a lower bound is present (DepthLower / ValueUpper)
  FLAG_UPPER = 2,      // an upper bound is present (DepthUpper / ValueLower)
  FLAG_CUT_UPPER = 4,  // the upper bound was stored by a cut node
  FLAG_ALL_LOWER = 8,  // the lower bound was stored by an all node
  FLAG_EXACT = 16,     // exact entry from a PV node
};

void HashLower(uint64 key, uint32 move, int depth, int value);
void HashUpper(uint64 key, int depth, int value);
void HashLowerALL(typePOS* POSITION, uint32 move, int depth, int value);
void HashUpperCUT(typePOS* POSITION, int depth, int value);
void HashExact(typePOS* POSITION, uint32 move, int depth, int value, int flags);
