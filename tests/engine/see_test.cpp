// The static exchange test, each case in both colours.
#include <gtest/gtest.h>

#include "mobility.h"
#include "search_fixture.h"
#include "moves/SEE.h"

namespace {

// expected is a yes or no answer, 1 or 0, and not an amount of material. The cases are given for
// White only and mirrored for Black.
struct SeeCase {
  const char* name;
  const char* fen;  // White to move
  const char* move;
  int expected;
};

// Many cases come in pairs that differ in one man, so that a failure points to one rule. The
// queen's capture on d3 gives 0 while the king can take back, and 1 once a knight on b2 guards the
// square. The bishop on c5, pinned to f8 from a3, does not defend d4 but still covers b4, which
// lies on the line of the pin.
const SeeCase SEE_CASES[] = {
    {"rook takes a knight defended by a pawn", "4k3/8/3p4/4n3/8/8/8/4R1K1 w - - 0 1", "e1e5", 0},
    {"quiet knight move onto a pawn-attacked square", "4k3/8/8/8/1p6/8/8/1N2K3 w - - 0 1", "b1c3", 0},
    {"the same square defended by a pawn", "4k3/8/8/8/1p6/8/1P6/1N2K3 w - - 0 1", "b1c3", 0},
    {"pawn step attacked by a knight, defended by a pawn", "4k3/8/8/5n2/8/8/3PP3/4K3 w - - 0 1", "e2e3", 1},
    {"queen takes a rook defended by the king alone", "8/8/8/8/3k4/3r4/8/3QK3 w - - 0 1", "d1d3", 0},
    {"the same with a second attacker", "8/8/8/8/3k4/3r4/1N6/3QK3 w - - 0 1", "d1d3", 1},
    {"king takes a pawn defended by a bishop", "4k3/8/8/8/8/4K1b1/5p2/8 w - - 0 1", "e3f2", 0},
    {"king takes an undefended pawn", "4k3/8/8/8/8/4K3/5p2/8 w - - 0 1", "e3f2", 1},
    {"pinned bishop does not defend off its line", "5k2/8/8/2b5/8/B7/4N3/7K w - - 0 1", "e2d4", 1},
    {"the same bishop unpinned defends", "5k2/8/8/2b5/8/8/4N3/7K w - - 0 1", "e2d4", 0},
    {"pinned bishop defends against its own pinner", "5k2/8/8/2b5/8/B7/8/7K w - - 0 1", "a3b4", 0},
    {"pinned bishop does not defend behind it", "5k2/8/8/2bN4/8/B7/8/7K w - - 0 1", "d5b6", 1},
    {"second rook joins through the first", "r3k3/p7/8/8/8/8/R7/R3K3 w - - 0 1", "a2a7", 1},
    {"rook takes a defended pawn alone", "r3k3/p7/8/8/8/8/R7/4K3 w - - 0 1", "a2a7", 0},
    {"bishop takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/5B2/8/4K3 w - - 0 1", "f3d5", 0},
    // A capture that wins outright still answers 0 when White cannot take
    // back: callers leave such captures (good-capture bits) out.
    {"knight takes a defended rook, no second attacker", "3rk3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0},
    {"equal trade, no second attacker", "3qk3/8/8/3r4/8/8/8/3RK3 w - - 0 1", "d1d5", 0},
    {"equal trade with a queen behind the rook", "3qk3/8/8/3r4/8/8/3R4/3QK3 w - - 0 1", "d2d5", 1},
};

TEST(StaticExchange, CasesInBothColours) {
  OwnedPosition pos;
  for (const SeeCase& c : SEE_CASES) {
    SCOPED_TRACE(c.name);
    typePOS* P = pos.Set(c.fen);
    // Mobility has to be run again after each Set, before the exchange test is asked about the new
    // position.
    Mobility(P);
    const uint32 m = MoveOf(P, c.move);
    // Stops at a move text that gave no move word, before a zero reaches WhiteSEE.
    ASSERT_NE(m, 0u);
    EXPECT_EQ(WhiteSEE(P, m), c.expected) << "White";
    P = pos.Set(MirrorFen(c.fen).c_str());
    Mobility(P);
    // Both squares are flipped by rank and the flags stay: e1e5 becomes e8e4.
    EXPECT_EQ(BlackSEE(P, MirrorMove(m)), c.expected) << "Black";
  }
}

}  // namespace
