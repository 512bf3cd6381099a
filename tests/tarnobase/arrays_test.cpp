/*
 * Checks the attack and geometry tables against slow ray walks and hand-worked squares, and the
 * hash keys against fixed values. The tables are global and filled once by InitArrays before the
 * first test runs. For the slider comparison one random occupancy is renumbered through each
 * rotation map, and the table lookup must then equal the walk over the plain board.
 */
#include <gtest/gtest.h>

#include <random>

#include "arrays.h"
#include "position.h"
#include "zobrist_keys.h"

namespace {

struct TablesOnce : ::testing::Environment {
  void SetUp() override { InitArrays(); }
};
// Registered during static initialisation, so it is in place before the tests start; googletest
// owns the object and nothing here may delete it.
const auto* const env = ::testing::AddGlobalTestEnvironment(new TablesOnce);

uint64 Sq(std::initializer_list<int> squares) {
  uint64 b = 0;
  for (int s : squares) b |= 1ULL << s;
  return b;
}

// Slider attacks computed by walking rays square by square.
uint64 SlowRays(int sq, uint64 occ, const int (*dirs)[2], int n) {
  uint64 att = 0;
  for (int i = 0; i < n; i++) {
    int f = FILE_OF(sq) + dirs[i][0], r = RANK_OF(sq) + dirs[i][1];
    for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += dirs[i][0], r += dirs[i][1]) {
      att |= 1ULL << (8 * r + f);
      // Tested after the square is added, so the first blocker belongs to the attack set, whatever
      // its colour.
      if (occ & (1ULL << (8 * r + f))) break;
    }
  }
  return att;
}

uint64 Rotate(uint64 occ, const uint8* map) {
  uint64 r = 0;
  for (int s = 0; s < 64; s++)
    if (occ & (1ULL << s)) r |= 1ULL << map[s];
  return r;
}

TEST(Arrays, RotatedNumberingsArePermutations) {
  for (const uint8* map : {Left90, Left45, Right45}) {
    uint64 seen = 0;
    // 64 shifts can fill all 64 bits only if no target number repeats.
    for (int s = 0; s < 64; s++) seen |= 1ULL << map[s];
    EXPECT_EQ(seen, ~0ULL);
  }
  EXPECT_EQ(Left45[A1], 0);
  EXPECT_EQ(Left45[A2], 1);
  EXPECT_EQ(Left45[B1], 2);
  EXPECT_EQ(Left45[H8], 63);
  EXPECT_EQ(Right45[H1], 0);
  EXPECT_EQ(Right45[G1], 1);
  EXPECT_EQ(Right45[H2], 2);
  // The diagonals between h1 and a1 hold 1 + 2 + ... + 7 = 28 squares, numbered 0 to 27.
  EXPECT_EQ(Right45[A1], 28);
  EXPECT_EQ(Right45[A8], 63);
  EXPECT_EQ(LineShift[0][H8], 64);
  EXPECT_EQ(LineShift[1][A8], 64);
}

// Every table lookup agrees with walking the rays, on random occupancies.
TEST(Arrays, SlidingAttacksMatchRayWalk) {
  static const int diag[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  static const int ortho[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; i++) {
    // ANDing two draws leaves about 16 men; the third draw below thins that to about 8, which
    // gives longer open rays.
    uint64 occ = rng() & rng();
    if (i % 3 == 0) occ &= rng();
    int sq = (int)(rng() % 64);
    EXPECT_EQ(BishopAttacks(sq, Rotate(occ, Left45), Rotate(occ, Right45)), SlowRays(sq, occ, diag, 4));
    EXPECT_EQ(RookAttacks(sq, occ, Rotate(occ, Left90)), SlowRays(sq, occ, ortho, 4));
  }
}

TEST(Arrays, DocumentedExamples) {
  uint64 occ = Sq({A1, A4});
  uint64 rook = RookAttacks(A1, occ, Rotate(occ, Left90));
  EXPECT_EQ(rook, Sq({A2, A3, A4, B1, C1, D1, E1, F1, G1, H1}));
  occ = Sq({D4, C5, F6});
  uint64 bishop = BishopAttacks(D4, Rotate(occ, Left45), Rotate(occ, Right45));
  EXPECT_EQ(bishop, Sq({G1, F2, E3, C5, A1, B2, C3, E5, F6}));
  EXPECT_EQ(INTERPOSE[E1][E8], Sq({E2, E3, E4, E5, E6, E7, E8}));
  // e2 is missing because a king stepping there stays on the line from e8.
  EXPECT_EQ(EVADE[E1][E8], Sq({D1, F1, D2, F2}));
  EXPECT_EQ(INTERPOSE[E1][F3], Sq({F3}));
  EXPECT_EQ(EVADE[E1][F3], AttK[E1]);
  EXPECT_EQ(INTERPOSE[E1][E1], Sq({E1}));
  EXPECT_EQ(EVADE[E1][E1], 0u);
  EXPECT_EQ(LINE[A1][H8], 1);
  EXPECT_EQ(LINE[H1][A8], 0);
  EXPECT_EQ(LINE[A1][H1], 2);
  EXPECT_EQ(LINE[A1][A8], 3);
  EXPECT_EQ(LINE[A1][C2], 37);
  EXPECT_EQ(LINE[A1][A1], 37);
  // The black pawn on a7 counts its double step as one move: the box a1..f6.
  uint64 box = 0;
  // From a7 the pawn needs five moves (a5, a4, a3, a2, a1), so the box reaches five files and
  // ranks from a1. The table holds its complement.
  for (int r = 0; r <= 5; r++)
    for (int f = 0; f <= 5; f++) box |= 1ULL << (8 * r + f);
  EXPECT_EQ(QuadrantWKbtm[A7], ~box);
  EXPECT_EQ(AttPw[A1], 0u);
  EXPECT_EQ(AttPw[E4], Sq({D3, F3}));
  EXPECT_EQ(AttPb[E4], Sq({D5, F5}));
  EXPECT_EQ(AttPb[E8], 0u);
  EXPECT_EQ(AttN[A1], Sq({B3, C2}));
  EXPECT_EQ(LONG_DIAG[C1], Sq({D2, E3, F4, G5, H6}));
  // The rays g5-h6 and g3-h2, two squares each, are absent.
  EXPECT_EQ(LONG_DIAG[F4], Sq({E5, D6, C7, B8, E3, D2, C1}));
  EXPECT_EQ(ShepherdWK[A6], Sq({B7, B8}));
  EXPECT_EQ(ShepherdBK[E5], 0u);
  EXPECT_EQ(ShepherdBK[E4], Sq({D2, E2, F2}));
  EXPECT_EQ(ShepherdBK[E3], Sq({D1, E1, F1, D2, E2, F2}));
  EXPECT_EQ(ShepherdWK[H5], Sq({G7}));
  EXPECT_EQ(PassedPawnW[E4], (FileArray[3] | FileArray[4] | FileArray[5]) & InFrontW[3]);
  EXPECT_EQ(IsolatedPawnW[A6], Sq({B7, B8}));
}

TEST(Zobrist, KeysComeOutExactly) {
  // A fresh generator reproduces the documented sequence from its start state.
  uint64 saved = randkey;
  // The generator state is global, so it is saved above and put back after the two draws.
  randkey = 1;
  EXPECT_EQ(RAND16(), 0x1220);
  EXPECT_EQ(randkey, 0x79a51220eb09d940ULL);
  EXPECT_EQ(RAND16(), 0xab8c);
  randkey = saved;
  // Its leading digits are the two values drawn above, so the order of draws fixes the keys.
  EXPECT_EQ(ZobristWTM, 0x1220ab8c8d92bd3dULL);
  EXPECT_EQ(ZobristCastling[1], 0x11c6f2a70f50e768ULL);
  EXPECT_EQ(ZobristCastling[2], 0x29bd74fc1f7a30a0ULL);
  EXPECT_EQ(ZobristCastling[4], 0x497993cbb9bf1c79ULL);
  EXPECT_EQ(ZobristCastling[8], 0x03779ff6ecf442e0ULL);
  EXPECT_EQ(ZOBRIST[0][0], 0x8ebf214fc30500feULL);
  EXPECT_EQ(ZOBRIST[1][12], 0xccb647abdd191e5fULL);
  EXPECT_EQ(ZOBRIST[15][63], 0x41a4c4028c3fe8abULL);
  EXPECT_EQ(ZobristEP[0], 0xf7af5050f048aa92ULL);
  EXPECT_EQ(ZobristEP[7], 0x47d4765f542515ecULL);
  // A set of rights has the XOR of its single keys, e.g. 3 is key 1 ^ key 2, and i == j forces key
  // 0 to be 0.
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++) EXPECT_EQ(ZobristCastling[i] ^ ZobristCastling[j], ZobristCastling[i ^ j]);
}

}  // namespace
