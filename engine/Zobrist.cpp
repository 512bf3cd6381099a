/*
 * Owns the two search tables and an age counter. InitHash allocates the new transposition table
 * before freeing the old one, so both exist for a moment, and HashClear then wipes whichever table
 * is current together with the PV table.
 */
#include "Zobrist.h"

#include <cstdlib>
#include <cstring>

typeHash* HashTable = nullptr;
uint64 HASH_SIZE = 0, HashMask = 0;
typePVHash* PVHashTable = nullptr;
uint8 AGE = 0;
bool FLAG_HASH_INIT = false;

int InitHash(int mb, bool* failed) {
  if (failed) *failed = false;
  if (mb < 1) mb = 1;
  AGE = 0;
  uint64 entries = ((1ULL << 20) << BSR((uint64)mb)) / sizeof(typeHash);
  if (entries > (1ULL << 32)) entries = 1ULL << 32;
  if (!PVHashTable) PVHashTable = (typePVHash*)aligned_alloc(64, PV_HASH_SIZE * sizeof(typePVHash));
  void* table = aligned_alloc(64, entries * sizeof(typeHash));
  if (table) {
    free(HashTable);
    HashTable = (typeHash*)table;
    HASH_SIZE = entries;
    // Masking with this clears the low two bits, so an index starts a group of four entries.
    HashMask = HASH_SIZE - 4;
    FLAG_HASH_INIT = true;
  } else if (failed) {
    *failed = true;
  }
  HashClear();
  return (int)((HASH_SIZE * sizeof(typeHash)) >> 20);
}

void HashClear() {
  if (HashTable) {
    memset(HashTable, 0, HASH_SIZE * sizeof(typeHash));
    for (uint64 i = 0; i < HASH_SIZE; i++) HashTable[i].age = 128;
  }
  if (PVHashTable) memset(PVHashTable, 0, PV_HASH_SIZE * sizeof(typePVHash));
  AGE = 0;
}

void IncrementAge() { AGE = (uint8)(AGE + 1); }
