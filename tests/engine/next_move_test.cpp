// Order of the moves the picker hands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "moves/next_move.h"
#include "search_fixture.h"

namespace {

// Fixture that drives the move picker: Set prepares a position and a fresh picker state, and Drain
// then pulls moves until the picker returns 0. A drained state is used up, so each new sequence
// begins with Set.
class PickerTest : public ::testing::Test {
 protected:
  typePOS* Set(const char* fen, uint32 trans = 0, uint16 k1 = 0, uint16 k2 = 0) {
    typePOS* P = pos.Set(fen);
    P->DYN->killer1 = k1;
    P->DYN->killer2 = k2;
    // Clears whatever an earlier Drain left behind. The hash move belongs to the picker state,
    // whereas the killers are read from the position's DYN, and zero stands for none in each.
    N = typeNEXT{};
    N.phase = TRANS;
    N.trans_move = trans;
    return P;
  }
  // Every move handed out, as 15-bit moves, with the phase each came from.
  std::vector<uint32> Drain(typePOS* P, std::vector<int>* phases = nullptr) {
    std::vector<uint32> out;
    // The side to move selects the picker. The phase is noted after the call, when it tells where
    // the move just returned came from.
    for (uint32 m; (m = P->wtm ? NextWhite(P, &N) : NextBlack(P, &N));) {
      out.push_back(m & 0x7fff);
      if (phases) phases->push_back(N.phase);
      // Ends the loop if a picker never returns 0, so that the test fails on its result instead of
      // hanging.
      if (out.size() > 300) break;
    }
    return out;
  }
  static std::vector<uint32> Sorted(std::vector<uint32> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::vector<uint32> Moves(const std::vector<uint32>& list) {
    std::vector<uint32> v;
    for (uint32 m : list) v.push_back(m & 0x7fff);
    return v;
  }
  OwnedPosition pos;
  typeNEXT N;
};

// The second and third entries differ only in the side to move, so NextBlack is exercised as well
// as NextWhite.
const char* const FULL_CHAIN_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
};

TEST_F(PickerTest, FullChainHandsOutEveryMoveOnce) {
  for (const char* fen : FULL_CHAIN_FENS) {
    SCOPED_TRACE(fen);
    typePOS* P = Set(fen);
    const std::vector<uint32> all = Sorted(Moves(GeneratedList(P)));
    // Both lists are sorted but keep duplicates, so a move handed out twice fails just like a
    // missing one.
    EXPECT_EQ(Sorted(Drain(P)), all);
    EXPECT_EQ(P->wtm ? NextWhite(P, &N) : NextBlack(P, &N), 0u) << "exhausted stays exhausted";
  }
}

TEST_F(PickerTest, WithoutCapturesTheSortedOrdinaryMovesComeFirst) {
  typePOS* P = Set("4k3/8/8/8/8/8/4P3/R3K3 w Q - 0 1");
  // The table is indexed by piece and destination square. 9000 puts the rook move ahead of the
  // pawn move with 5000, and both exceed the starting value 0x0800, which is 2048.
  HistoryOf(0)[wEnumR][A5] = 9000;
  HistoryOf(0)[wEnumP][E4] = 5000;
  const std::vector<uint32> got = Drain(P);
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], MoveOf(P, "a1a5"));
  EXPECT_EQ(got[1], MoveOf(P, "e2e4"));
  HistoryReset();
}

TEST_F(PickerTest, HashMoveAndKillersComeOnceInTheirPlace) {
  // Pxd5 wins a rook; Qxb7 loses the queen to the bishop on c8.
  const char* fen = "r1b1k3/1p6/8/3r4/4P3/8/8/1Q2K2N w - - 0 1";
  typePOS* P = Set(fen);
  const uint32 pxd5 = MoveOf(P, "e4d5"), qxb7 = MoveOf(P, "b1b7"), nf2 = MoveOf(P, "h1f2"),
               ng3 = MoveOf(P, "h1g3");

  struct Case {
    const char* name;
    uint32 trans;
    uint16 k1, k2;
    std::vector<uint32> head;  // the first moves in order
  };
  const Case cases[] = {
      {"good capture first", 0, 0, 0, {pxd5}},
      {"hash capture first, then not again", pxd5, 0, 0, {pxd5}},
      {"killers after the captures", 0, (uint16)ng3, (uint16)nf2, {pxd5, ng3, nf2}},
      {"a killer equal to the hash move is not repeated", ng3, (uint16)ng3, (uint16)nf2, {ng3, pxd5, nf2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the position and picker afresh for every case, with this case's hash move and
    // killers.
    P = Set(fen, c.trans, c.k1, c.k2);
    const std::vector<uint32> got = Drain(P);
    ASSERT_GE(got.size(), c.head.size());
    EXPECT_EQ(std::vector<uint32>(got.begin(), got.begin() + c.head.size()), c.head);
    for (uint32 m : c.head) EXPECT_EQ(std::count(got.begin(), got.end(), m), 1);
    EXPECT_EQ(got.back(), qxb7) << "the losing capture comes after all quiet moves";
  }
}

TEST_F(PickerTest, ReducedChainGivesTargetCapturesThenQuietChecks) {
  // Captures of the rook only; the quiet checks follow (Qg4+ is one).
  typePOS* P = Set("6k1/8/8/3r4/8/8/p7/3QK3 w - - 0 1");
  // Replaces the phase chosen by Set, so the picker enters the reduced chain. TARGET must be
  // filled in as well, since it limits the captures to the rook's square.
  N.phase = TRANS2;
  N.TARGET = P->bitboard[bEnumR];
  std::vector<int> phases;
  const std::vector<uint32> got = Drain(P, &phases);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], MoveOf(P, "d1d5"));
  EXPECT_EQ(std::count(got.begin(), got.end(), MoveOf(P, "d1a4")), 0) << "no quiet non-check";
  EXPECT_EQ(std::count(got.begin(), got.end(), MoveOf(P, "d1g4")), 1);
  // Index 0 is the capture of the rook. Every later move must come from the quiet check phase.
  for (size_t i = 1; i < got.size(); i++) EXPECT_EQ(phases[i], QUIET_CHECKS);
}

}  // namespace
