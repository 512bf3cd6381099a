// Stores and replacement of the transposition table and the PV hash.
#include <gtest/gtest.h>

#include "test_positions.h"
#include "hash/Zobrist.h"

namespace {

// Each test starts with a 1 MB table and a position whose key is KEY. The keys used here all end
// in 8, so their stores compete for the same four-entry bucket. TearDown leaves a 32 MB table for
// whatever runs next.
class HashTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartEngineTables(); }
  void SetUp() override {
    InitHash(1);
    pos->DYN->HASH = KEY;
  }
  void TearDown() override { InitHash(32); }
  // A key of bucket 8 with check word c.
  static uint64 Key(uint32 c) { return ((uint64)c << 32) | 8; }
  typeHash* bucket() { return HashBucket(KEY); }

  // The upper half, 0x12345678, is the check word kept in the entry; the lower half masked with
  // 65532 gives 8, so the bucket is entries 8 to 11.
  static constexpr uint64 KEY = 0x1234567800000008ULL;
  OwnedPosition pos;
};

TEST_F(HashTableTest, SizesRoundDownToPowersOfTwo) {
  EXPECT_EQ(InitHash(1), 1);
  EXPECT_EQ(HASH_SIZE, 65536u);
  EXPECT_EQ(HashMask, 65532u);
  EXPECT_EQ(InitHash(100), 64);
  EXPECT_EQ(HASH_SIZE, 4194304u);
  EXPECT_EQ(InitHash(3), 2);
}

TEST_F(HashTableTest, FreshStoresFillTheFirstEntryWithOneBound) {
  HashLower(KEY, 0x1234 | 0x8000, 10, 55);
  typeHash* e = bucket();
  EXPECT_EQ(e->hash, 0x12345678u);
  EXPECT_EQ(e->flags, FLAG_LOWER);
  EXPECT_EQ(e->DepthLower, 10);
  // The value names cross over: a lower-bound store writes ValueUpper, and an upper-bound store
  // writes ValueLower.
  EXPECT_EQ(e->ValueUpper, 55);
  EXPECT_EQ(e->DepthUpper, 0);
  EXPECT_EQ(e->move, 0x1234);  // the check bit is not stored
  EXPECT_EQ(e->age, AGE);
  for (int i = 1; i < 4; i++) EXPECT_EQ(bucket()[i].hash, 0u);
}

TEST_F(HashTableTest, BothBoundsShareOneEntry) {
  HashLower(KEY, 0x0abc, 6, 40);
  HashUpper(KEY, 12, 90);
  typeHash* e = bucket();
  EXPECT_EQ(e->flags, FLAG_LOWER | FLAG_UPPER);
  EXPECT_EQ(e->DepthLower, 6);
  EXPECT_EQ(e->ValueUpper, 40);
  EXPECT_EQ(e->DepthUpper, 12);
  EXPECT_EQ(e->ValueLower, 90);
  // HashUpper takes no move, so the one from the lower store must survive.
  EXPECT_EQ(e->move, 0x0abc);
  EXPECT_EQ(bucket()[1].hash, 0u);
}

TEST_F(HashTableTest, ShallowerStoreOfTheSameBoundTakesAnotherEntry) {
  HashLower(KEY, 1, 10, 40);
  HashLower(KEY, 2, 4, 70);
  // The deeper bound is kept and the depth 4 store moves on, so one key can hold two entries of
  // its bucket.
  EXPECT_EQ(bucket()[0].DepthLower, 10);
  EXPECT_EQ(bucket()[1].hash, 0x12345678u);
  EXPECT_EQ(bucket()[1].DepthLower, 4);
  EXPECT_EQ(bucket()[1].move, 2);
}

// Match conditions and flags of the node-kind stores, as (first store, second
// store, resulting flags of entry 0, whether the second took entry 1).
TEST_F(HashTableTest, NodeKindStoresFollowTheirMatchRules) {
  struct Case {
    const char* name;
    // Plain function pointers are enough because the lambdas capture nothing: KEY is a static
    // constant and the position arrives as the argument.
    void (*first)(typePOS*);
    void (*second)(typePOS*);
    uint8 flags0;
    bool secondAside;
  };
  // The second store is always deeper (9 against 8), so depth never explains why it goes aside. A
  // plain store may reuse an ALL or CUT entry of the same bound, but not the other way round;
  // opposite bounds can merge, and an exact entry is left alone.
  const Case cases[] = {
      {"all lower then lower", [](typePOS* p) { HashLowerALL(p, 1, 8, 10); },
       [](typePOS* p) { HashLower(KEY, 2, 9, 20); }, FLAG_LOWER, false},
      {"lower then all lower", [](typePOS* p) { HashLower(KEY, 1, 8, 10); },
       [](typePOS* p) { HashLowerALL(p, 2, 9, 20); }, FLAG_LOWER, true},
      {"upper then cut upper", [](typePOS* p) { HashUpper(KEY, 8, 10); },
       [](typePOS* p) { HashUpperCUT(p, 9, 20); }, FLAG_UPPER, true},
      {"cut upper then upper", [](typePOS* p) { HashUpperCUT(p, 8, 10); },
       [](typePOS* p) { HashUpper(KEY, 9, 20); }, FLAG_UPPER, false},
      {"lower then cut upper", [](typePOS* p) { HashLower(KEY, 1, 8, 10); },
       [](typePOS* p) { HashUpperCUT(p, 9, 20); }, FLAG_LOWER | FLAG_UPPER | FLAG_CUT_UPPER, false},
      {"exact then lower", [](typePOS* p) { HashExact(p, 1, 8, 10, FLAG_EXACT); },
       [](typePOS* p) { HashLower(KEY, 2, 9, 20); }, FLAG_EXACT, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, entry 1 from an earlier case would count as a store set aside.
    HashClear();
    c.first(pos.get());
    c.second(pos.get());
    EXPECT_EQ(bucket()[0].flags, c.flags0);
    EXPECT_EQ(bucket()[1].hash != 0, c.secondAside);
  }
}

TEST_F(HashTableTest, ReplacementPrefersOldThenShallowEntries) {
  // Entries 0 to 3 get depths 11 to 14, so the next new key, at depth 30, replaces entry 0.
  for (uint32 c = 1; c <= 4; c++) HashLower(Key(c), 0, 10 + (int)c, 0);  // fills the bucket
  HashLower(Key(9), 0, 30, 0);
  EXPECT_EQ(bucket()[0].hash, 9u) << "the shallowest of one generation goes first";

  IncrementAge();
  // The old entries left are 0, 2 and 3 with depths 30, 13 and 14. Even a depth 1 store then
  // replaces entry 2, as a new key does not have to be deeper than what it evicts.
  HashLower(Key(2), 0, 40, 0);  // refreshed: now of the current generation
  HashLower(Key(10), 0, 1, 0);
  EXPECT_EQ(bucket()[2].hash, 10u) << "the shallowest of the old generation (entry 2, depth 13)";
  EXPECT_EQ(bucket()[1].hash, 2u);
}

TEST_F(HashTableTest, ExactStoreWipesShallowerDuplicatesOnly) {
  // Entry 0 holds another key; entries 1..3 hold the key at depths 6, 20, 4.
  HashLower(Key(7), 0, 50, 0);
  HashLower(KEY, 1, 6, 0);
  typeHash* b = bucket();
  b[2] = b[1];
  b[2].DepthLower = 20;
  b[3] = b[1];
  b[3].DepthLower = 4;
  // Depth 8 lands on the first match, entry 1 at depth 6, then goes through the rest of the
  // bucket: 20 is deeper and stays, 4 is shallower and is wiped.
  HashExact(pos.get(), 0x155, 8, 33, FLAG_EXACT);
  EXPECT_EQ(b[1].flags, FLAG_EXACT);
  EXPECT_EQ(b[1].DepthLower, 8);
  EXPECT_EQ(b[1].DepthUpper, 8);
  EXPECT_EQ(b[1].ValueUpper, 33);
  EXPECT_EQ(b[1].ValueLower, 33);
  EXPECT_EQ(b[2].hash, 0x12345678u) << "deeper duplicate stays";
  EXPECT_EQ(b[3].hash, 0u) << "shallower duplicate wiped";
  // The cast wraps the result to 8 bits: with AGE 0 it is 128, half a cycle away, so the wiped
  // slot counts as old.
  EXPECT_EQ(b[3].age, (uint8)(AGE - 128));

  const typePVHash* pv = PVHashTable + (KEY & 0xfffc);
  // The PV hash compares the full 64-bit key, not just the upper half.
  EXPECT_EQ(pv[0].hash, KEY);
  EXPECT_EQ(pv[0].Value, 33);
  EXPECT_EQ(pv[0].move, 0x155);
  EXPECT_EQ(pv[0].depth, 8);
  HashExact(pos.get(), 0x156, 12, 40, FLAG_EXACT);
  EXPECT_EQ(pv[0].move, 0x156) << "the PV entry of the key is updated in place";
  EXPECT_EQ(pv[1].hash, 0u);
}

TEST_F(HashTableTest, ClearMakesEntriesOldAndAgeWraps) {
  HashClear();
  EXPECT_EQ(AGE, 0);
  EXPECT_EQ(bucket()[0].age, 128);
  for (int i = 0; i < 256; i++) IncrementAge();
  EXPECT_EQ(AGE, 0);
}

}  // namespace
