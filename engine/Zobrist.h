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
