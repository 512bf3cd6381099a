/*
 * Checks move generation and the making and undoing of moves by walking trees of legal moves. One
 * test compares leaf counts with stored totals. Another makes each move of smaller trees, compares
 * the incremental state with one set up afresh from the FEN, goes deeper, undoes the move and
 * compares with a snapshot taken before it. The last test covers the parsing of the depth
 * argument.
 */
#include "uci/perft.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_positions.h"
#include "zobrist_keys.h"

namespace {

// Sanitizer builds run several times slower; they walk one ply less.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SLOW_BUILD = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int SLOW_BUILD = 1;
#else
constexpr int SLOW_BUILD = 0;
#endif
#else
constexpr int SLOW_BUILD = 0;
#endif

// Both totals are stored so that a slow build, which stops at depth - 1, still has an exact number
// to meet: the start position gives 4865609 at depth 5 and 197281 at depth 4.
struct PerftCase {
  const char* fen;
  int depth;
  uint64 nodes;       // at depth
  uint64 nodesLess;   // at depth - 1, for slow builds
};

const PerftCase PERFT_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333, 9467},
    // The same position with colours exchanged: Black to move.
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594, 89890},
    // The most moves a position can have: 218 at the root.
    {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 3, 19073, 99},
};

class PerftCount : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftCount, EqualsThePublishedTotal) {
  const PerftCase& c = GetParam();
  OwnedPosition pos;
  typePOS* P = pos.Set(c.fen);
  const std::string before = FenOf(P);
  EXPECT_EQ(Perft(P, c.depth - SLOW_BUILD), SLOW_BUILD ? c.nodesLess : c.nodes);
  EXPECT_EQ(FenOf(P), before);
  // A record pushed by a move and not popped again would leave DYN above the root, which the FEN
  // alone would not show.
  EXPECT_EQ(P->DYN, P->DYN_ROOT);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PerftCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.fen; }

INSTANTIATE_TEST_SUITE_P(StandardPositions, PerftCount, ::testing::ValuesIn(PERFT_CASES));

// Everything of the position record that a move changes and Undo must give
// back, and the per-ply record below the new one.
struct Snapshot {
  uint8 sq[64];
  uint64 bitboard[16], occ[4], stackKey, stackHeight;
  uint8 wtm, wKsq, bKsq, height;
  typeDYNAMIC* dyn;
  unsigned char record[DYN_MOVE_COPY];
  explicit Snapshot(const typePOS* P) {
    memcpy(sq, P->sq, sizeof sq);
    memcpy(bitboard, P->bitboard, sizeof bitboard);
    occ[0] = P->OccupiedBW, occ[1] = P->OccupiedL90, occ[2] = P->OccupiedL45, occ[3] = P->OccupiedR45;
    stackHeight = P->StackHeight;
    // Only the key on top of the stack is kept, so a change to an older entry goes unnoticed here.
    stackKey = P->STACK[P->StackHeight];
    wtm = P->wtm, wKsq = P->wKsq, bKsq = P->bKsq, height = P->height;
    dyn = P->DYN;
    memcpy(record, P->DYN, sizeof record);
  }
  // Members are compared one by one because the struct may hold padding, whose bytes are not set
  // and could differ between equal snapshots.
  bool operator==(const Snapshot& o) const {
    return !memcmp(sq, o.sq, sizeof sq) && !memcmp(bitboard, o.bitboard, sizeof bitboard) &&
           !memcmp(occ, o.occ, sizeof occ) && stackKey == o.stackKey && stackHeight == o.stackHeight &&
           wtm == o.wtm && wKsq == o.wKsq && bKsq == o.bKsq && height == o.height && dyn == o.dyn &&
           !memcmp(record, o.record, sizeof record);
  }
};

// The incremental state of a position equals the one rebuilt from its board.
void ExpectSameAsRebuilt(typePOS* P, OwnedPosition& scratch) {
  // Set overwrites scratch, so it must not be the position that owns P.
  typePOS* R = scratch.Set(FenOf(P).c_str());
  const typeDYNAMIC *d = P->DYN, *r = R->DYN;
  ASSERT_EQ(d->HASH, r->HASH) << FenOf(P);
  ASSERT_EQ(d->PAWN_HASH, r->PAWN_HASH) << FenOf(P);
  // The top bit of material is masked out, so the two states may differ in it.
  ASSERT_EQ(d->material & 0x7fffffff, r->material & 0x7fffffff) << FenOf(P);
  ASSERT_EQ(d->STATIC, r->STATIC) << FenOf(P);
  ASSERT_EQ(d->ep, r->ep) << FenOf(P);
  ASSERT_EQ(0, memcmp(P->bitboard, R->bitboard, sizeof P->bitboard)) << FenOf(P);
  ASSERT_EQ(P->OccupiedL90, R->OccupiedL90);
  ASSERT_EQ(P->OccupiedL45, R->OccupiedL45);
  ASSERT_EQ(P->OccupiedR45, R->OccupiedR45);
}

// visited counts the moves made at all plies, not just the leaves. A failed ASSERT leaves only the
// function it stands in, so the levels above carry on and still undo their own moves.
void WalkTree(typePOS* P, int depth, OwnedPosition& scratch, uint64& visited) {
  for (uint32 move : LegalMoves(P)) {
    // Taken anew for each move, so that a difference after Undo belongs to the move named in the
    // message.
    const Snapshot before(P);
    Make(P, move);
    visited++;
    ExpectSameAsRebuilt(P, scratch);
    if (depth > 1) WalkTree(P, depth - 1, scratch, visited);
    Undo(P, move);
    ASSERT_TRUE(Snapshot(P) == before) << FenOf(P) << " " << MoveText(move);
  }
}

// Between them the positions bring in castling for both sides, promotions with and without
// capture, and an en passant capture on c6.
TEST(MakeUndo, RoundTripsAndMatchesTheRebuiltStateOverPerftTrees) {
  static const char* const FENS[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/1P4P1/8/2pP4/8/8/1p4p1/4K3 w - c6 0 1",
  };
  OwnedPosition pos, scratch;
  uint64 visited = 0;
  for (const char* fen : FENS) {
    typePOS* P = pos.Set(fen);
    WalkTree(P, 3 - SLOW_BUILD, scratch, visited);
  }
  // If LegalMoves returned nothing, no comparison would run and the walk would pass; this count
  // prevents that.
  EXPECT_GT(visited, 1000u);
}

// Zero stands for a refused text. Blanks around the number are accepted, but "0005" is refused
// although its value is in range, and the twenty nines are too large for 64 bits.
TEST(PerftDepth, AcceptsOneToTwentyAndRefusesTheRest) {
  struct Case {
    const char* text;
    int depth;
  } cases[] = {{"1", 1},   {" 3", 3},  {"20", 20}, {"4  ", 4}, {"", 0},       {"   ", 0}, {"0", 0},
               {"21", 0},  {"-1", 0},  {"x", 0},   {"3x", 0},  {"3 4", 0},    {"0005", 0},
               {"99999999999999999999", 0}};
  for (const Case& c : cases) EXPECT_EQ(PerftDepth(c.text), c.depth) << '"' << c.text << '"';
}

}  // namespace
