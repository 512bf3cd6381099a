/*
 * Checks that table sizes in megabytes round down to a power of two, with matching entry count,
 * mask and alignment, and that the age counter wraps.
 */
#include <gtest/gtest.h>

#include "engine_setup.h"
#include "hash/pawn_hash.h"
#include "hash/Zobrist.h"

namespace {

TEST(HashSizing, RoundsDownToPowersOfTwo) {
  EngineTablesOnce();
  struct Case {
    int mb, gotMb;
    uint64 entries;
  };
  const Case tt[] = {{1, 1, 65536}, {3, 2, 131072}, {100, 64, 4194304}};
  for (const Case& c : tt) {
    EXPECT_EQ(InitHash(c.mb), c.gotMb);
    EXPECT_EQ(HASH_SIZE, c.entries);
    // Clears the low two index bits, so a lookup starts at a four-entry bucket.
    EXPECT_EQ(HashMask, c.entries - 4);
    EXPECT_EQ((uintptr_t)HashTable % 64, 0u);
    EXPECT_EQ(HashTable[HASH_SIZE - 1].age, 128);
    EXPECT_EQ(AGE, 0);
  }
  // 5000 would round down to 4096, but the size is capped at 1024.
  const Case pawns[] = {{1, 1, 32768}, {2, 2, 65536}, {1000, 512, 512 * 32768}, {5000, 1024, 1024 * 32768}};
  for (const Case& c : pawns) {
    EXPECT_EQ(InitPawnHash(c.mb), c.gotMb);
    EXPECT_EQ(PawnHashSize, c.entries);
    EXPECT_EQ((uintptr_t)PawnHash % 64, 0u);
  }
  // Shrinks both tables again for later tests.
  InitHash(1);
  InitPawnHash(1);
}

TEST(HashSizing, AgeWrapsAfter256Searches) {
  EngineTablesOnce();
  HashClear();
  for (int i = 0; i < 256; i++) IncrementAge();
  EXPECT_EQ(AGE, 0);
}

}  // namespace
