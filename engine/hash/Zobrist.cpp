// The transposition table (four-entry buckets of separate lower and upper
// bounds) and the PV hash: every store and probe of the search. Both tables
// are shared by all search threads without a lock; an entry whose key does
// not match, torn or foreign, only misses.
#include "hash/Zobrist.h"

#include <cstdlib>
#include <cstring>

typeHash* HashTable = nullptr;
uint64 HASH_SIZE = 0, HashMask = 0;
typePVHash* PVHashTable = nullptr;
uint8 AGE = 0;
bool FLAG_HASH_INIT = false;

// The new table is allocated before the old one is freed, so a failure leaves the old one in use.
// mb = 100 gives BSR 6, hence 64 MB or 4194304 entries. The PV table is allocated once and kept.
// Nothing here locks, so no search may be running.
int InitHash(int mb, bool* failed) {
  if (failed) *failed = false;
  if (mb < 1) mb = 1;
  AGE = 0;
  uint64 entries = ((1ULL << 20) << BSR((uint64)mb)) / sizeof(typeHash);
  // HashBucket indexes with the low 32 key bits, so entries past 2^32 could not be reached.
  if (entries > (1ULL << 32)) entries = 1ULL << 32;
  if (!PVHashTable) PVHashTable = (typePVHash*)aligned_alloc(64, PV_HASH_SIZE * sizeof(typePVHash));
  void* table = aligned_alloc(64, entries * sizeof(typeHash));
  if (table) {
    free(HashTable);
    HashTable = (typeHash*)table;
    HASH_SIZE = entries;
    // With a power-of-two size this mask keeps the index inside the table and clears its two low
    // bits: 1024 entries give 1020, the start of the last bucket.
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
    // Age 128 against AGE 0 makes an empty entry 128 generations old, so Victim takes it before
    // one stored in the current search.
    for (uint64 i = 0; i < HASH_SIZE; i++) HashTable[i].age = 128;
  }
  if (PVHashTable) memset(PVHashTable, 0, PV_HASH_SIZE * sizeof(typePVHash));
  AGE = 0;
}

// Wraps from 255 to 0; Victim takes age differences modulo 256, so AGE 2 sees an entry of age 254
// as 4 generations old.
void IncrementAge() { AGE = (uint8)(AGE + 1); }

namespace {

inline uint8 DepthByte(int depth) { return (uint8)(depth < 0 ? 0 : depth > 255 ? 255 : depth); }

inline int EntryDepth(const typeHash* e) { return e->DepthUpper > e->DepthLower ? e->DepthUpper : e->DepthLower; }

// Older generations first, then the shallowest entry; the first of equal scores.
template <class Entry, class DepthOf> Entry* Victim(Entry* bucket, DepthOf depthOf) {
  Entry* best = bucket;
  int bestScore = -1;
  for (int i = 0; i < 4; i++) {
    // A generation weighs 256 and depth at most 255, so age decides first: depth 255 from one
    // generation ago scores 256, depth 0 from this one 255.
    int score = ((AGE - bucket[i].age) & 255) * 256 + 255 - depthOf(&bucket[i]);
    if (score > bestScore) {
      bestScore = score;
      best = &bucket[i];
    }
  }
  return best;
}

inline typeHash* TableVictim(typeHash* bucket) { return Victim(bucket, EntryDepth); }

// A fresh entry holding one bound.
inline void FreshLower(typeHash* e, uint32 check, uint32 move, int depth, int value, uint8 flags) {
  *e = typeHash{};
  e->hash = check;
  e->DepthLower = DepthByte(depth);
  e->ValueUpper = (sint16)value;
  e->move = (uint16)(move & 0x7fff);
  e->flags = flags;
  e->age = AGE;
}
inline void FreshUpper(typeHash* e, uint32 check, int depth, int value, uint8 flags) {
  *e = typeHash{};
  e->hash = check;
  e->DepthUpper = DepthByte(depth);
  e->ValueLower = (sint16)value;
  e->flags = flags;
  e->age = AGE;
}

// Lower-bound store; `allNode` selects the all-node variant of the match and flag rules.
void StoreLower(uint64 key, uint32 move, int depth, int value, bool allNode) {
  typeHash* bucket = HashBucket(key);
  const uint32 check = HashCheck(key);
  for (int i = 0; i < 4; i++) {
    typeHash* e = bucket + i;
    if (e->hash != check || depth < e->DepthLower) continue;
    // An all-node bound replaces only a lower bound of depth 0 or another all-node one; an
    // ordinary bound replaces any but an exact entry.
    if (allNode ? (e->DepthLower != 0 && !(e->flags & FLAG_ALL_LOWER)) : (e->flags & FLAG_EXACT) != 0) continue;
    e->DepthLower = DepthByte(depth);
    e->ValueUpper = (sint16)value;
    e->move = (uint16)(move & 0x7fff);
    e->age = AGE;
    // 0xf6 clears FLAG_LOWER and FLAG_ALL_LOWER, so an ordinary bound drops the all-node mark; the
    // upper bound and its flags stay.
    e->flags = allNode ? (uint8)(e->flags | FLAG_LOWER | FLAG_ALL_LOWER) : (uint8)((e->flags & 0xf6) | FLAG_LOWER);
    return;
  }
  // Reached also when the key is present but deeper or protected, so a bucket can hold the same
  // key twice.
  FreshLower(TableVictim(bucket), check, move, depth, value,
             allNode ? FLAG_LOWER | FLAG_ALL_LOWER : FLAG_LOWER);
}

// Mirror of StoreLower for the upper bound, which lives in ValueLower; it leaves a matched entry's
// move alone.
void StoreUpper(uint64 key, int depth, int value, bool cutNode) {
  typeHash* bucket = HashBucket(key);
  const uint32 check = HashCheck(key);
  for (int i = 0; i < 4; i++) {
    typeHash* e = bucket + i;
    if (e->hash != check || depth < e->DepthUpper) continue;
    if (cutNode ? (e->DepthUpper != 0 && !(e->flags & FLAG_CUT_UPPER)) : (e->flags & FLAG_EXACT) != 0) continue;
    e->DepthUpper = DepthByte(depth);
    e->ValueLower = (sint16)value;
    e->age = AGE;
    e->flags = cutNode ? (uint8)(e->flags | FLAG_UPPER | FLAG_CUT_UPPER) : (uint8)((e->flags & 0xf9) | FLAG_UPPER);
    return;
  }
  FreshUpper(TableVictim(bucket), check, depth, value, cutNode ? FLAG_UPPER | FLAG_CUT_UPPER : FLAG_UPPER);
}

}  // namespace

void HashLower(uint64 key, uint32 move, int depth, int value) { StoreLower(key, move, depth, value, false); }
void HashUpper(uint64 key, int depth, int value) { StoreUpper(key, depth, value, false); }
void HashLowerALL(typePOS* POSITION, uint32 move, int depth, int value) {
  StoreLower(POSITION->DYN->HASH, move, depth, value, true);
}
void HashUpperCUT(typePOS* POSITION, int depth, int value) { StoreUpper(POSITION->DYN->HASH, depth, value, true); }

void HashExact(typePOS* POSITION, uint32 move, int depth, int value, int flags) {
  const uint64 key = POSITION->DYN->HASH;
  const uint8 d = DepthByte(depth);
  const uint16 m = (uint16)(move & 0x7fff);

  // Masking with 0xfffc yields 0 to 65532 in steps of 4, a whole bucket within PV_HASH_SIZE. The
  // full 64-bit key is compared, and a match is overwritten even by a shallower result.
  typePVHash* pv = PVHashTable + ((uint32)key & 0xfffc);
  typePVHash* slot = nullptr;
  for (int i = 0; i < 4 && !slot; i++)
    if (pv[i].hash == key) slot = pv + i;
  if (!slot) {
    slot = Victim(pv, [](const typePVHash* e) { return (int)e->depth; });
    slot->hash = key;
  }
  slot->depth = d;
  slot->Value = value;
  slot->move = m;
  slot->age = AGE;

  typeHash* bucket = HashBucket(key);
  const uint32 check = HashCheck(key);
  auto fill = [&](typeHash* e) {
    e->hash = check;
    e->DepthUpper = e->DepthLower = d;
    e->ValueUpper = e->ValueLower = (sint16)value;
    e->move = m;
    e->age = AGE;
    e->flags = (uint8)flags;
  };
  for (int i = 0; i < 4; i++) {
    typeHash* e = bucket + i;
    if (e->hash != check || d < EntryDepth(e)) continue;
    fill(e);
    // Shallower duplicates of the key further on are worthless now.
    for (int j = i + 1; j < 4; j++) {
      typeHash* f = bucket + j;
      if (f->hash == check && EntryDepth(f) <= d) {
        *f = typeHash{};
        // With AGE 5 this stores 133, a distance of 128, so the emptied entry is picked early as a
        // victim.
        f->age = (uint8)(AGE - 128);
      }
    }
    return;
  }
  typeHash* e = TableVictim(bucket);
  *e = typeHash{};
  fill(e);
}
