// Quiet checks and positional moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eval/evaluation.h"
#include "base/output.h"
#include "moves/quiet_checks.h"
#include "search_fixture.h"

namespace {

// Checks the quiet-check and positional-move generators against hand-written move lists. For the
// check tests a FEN is set up, the generator for the side to move fills a local array, and the
// entries before the returned end are compared as sorted text, so order does not matter but a move
// listed twice must be expected twice. The positional test reads the move words directly, because
// there the order is part of the result.
std::vector<std::string> Checks(OwnedPosition& pos, const char* fen) {
  typePOS* P = pos.Set(fen);
  typeMoveList list[MAX_LIST];
  const uint64 mask = P->wtm ? P->bitboard[bEnumOcc] : P->bitboard[wEnumOcc];
  typeMoveList* end = P->wtm ? QuietChecksWhite(P, list, mask) : QuietChecksBlack(P, list, mask);
  std::vector<std::string> out;
  char M[8];
  for (typeMoveList* l = list; l < end; l++) out.push_back(Notate(l->move, M));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(QuietChecks, EdgeCasesInBothColours) {
  struct Case {
    const char* name;
    const char* fen;
    std::vector<std::string> expected;
  };
  // The expected lists are White's moves. In the queen case a3e7 would check along an open
  // diagonal and the knight on f5 defends e7, but the knight on c6 guards it, so the move must be
  // absent.
  const Case cases[] = {
      {"a shielding knight gives all its moves", "4k3/8/7p/8/4N3/8/8/4RK2 w - - 0 1",
       // d6 and f6 check directly as well, so they come twice.
       {"e4c3", "e4c5", "e4d2", "e4d6", "e4d6", "e4f2", "e4f6", "e4f6", "e4g3", "e4g5"}},
      {"a pawn on the king's file is not pushed", "4k3/8/8/8/4P3/8/8/4RK2 w - - 0 1", {}},
      {"its uncovering capture is left to the capture list", "4k3/8/8/3p4/4P3/8/8/4RK2 w - - 0 1", {}},
      {"no queen check onto a knight-guarded square, even defended", "4k3/8/2n5/5N2/8/Q7/8/4K3 w - - 0 1",
       {"a3a8", "a3e3", "f5d6", "f5g7"}},
      // The bishop covers c4 (pawn checks need support); Bc4+ itself hangs.
      {"double step checks with the king on the fifth rank", "8/8/8/3k4/8/8/2P1B3/K7 w - - 0 1", {"c2c4", "e2f3"}},
      {"no double step with the king on the sixth rank", "8/8/3k4/8/8/8/2P1B3/K7 w - - 0 1", {}},
      {"an unsupported checking push is not tried", "8/8/8/3k4/8/8/2P5/K7 w - - 0 1", {}},
  };
  OwnedPosition pos;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Checks(pos, c.fen), expected) << "White";
    // Black's expected moves are derived from White's: '1' + '8' minus the rank character turns
    // e2f3 into e7f6. Flipping ranks changes the alphabetical order, hence the second sort.
    std::vector<std::string> mirrored;
    for (std::string m : expected) {
      m[1] = (char)('1' + '8' - m[1]);
      m[3] = (char)('1' + '8' - m[3]);
      mirrored.push_back(m);
    }
    std::sort(mirrored.begin(), mirrored.end());
    EXPECT_EQ(Checks(pos, MirrorFen(c.fen).c_str()), mirrored) << "Black";
  }
}

// With their king on our second rank and men of theirs on our first rank left
// as targets, no pawn capture is looked for from behind the board.
TEST(QuietChecks, NoPawnCaptureFromBehindTheFirstRank) {
  OwnedPosition pos;
  for (const char* fen : {"8/8/8/8/8/8/1k6/n1n1K3 w - - 0 1", "N1N1k3/1K6/8/8/8/8/8/8 b - - 0 1"}) {
    typePOS* P = pos.Set(fen);
    typeMoveList list[MAX_LIST];
    // The mask is 0 here, not the enemy occupancy that Checks passes; this leaves the knights on
    // the first rank as targets.
    typeMoveList* end = P->wtm ? QuietChecksWhite(P, list, 0) : QuietChecksBlack(P, list, 0);
    EXPECT_EQ(end, list) << fen;
  }
}

TEST(PositionalMoves, OnlyMovesWithEnoughRecordedGainBestFirst) {
  OwnedPosition pos;
  typePOS* P = pos.Set("4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1");
  // The gain table outlives the test, so it is cleared here and again at the end. Entries are
  // indexed by piece and by the low 12 bits of the move word, its two squares.
  ResetPositionalGain();
  TablesOf(0).positional_gain[wEnumN][MakeMoveWord(G1, F3) & 0xfff] = 30;
  TablesOf(0).positional_gain[wEnumP][MakeMoveWord(E2, E4) & 0xfff] = 50;
  TablesOf(0).positional_gain[wEnumK][MakeMoveWord(E1, D1) & 0xfff] = 10;
  typeMoveList list[MAX_LIST];
  typeMoveList* end = PositionalMovesWhite(P, list, 20);
  // With a threshold of 20 the gains 50 and 30 pass and the king's 10 does not. Each returned word
  // carries its gain from bit 16 upwards.
  ASSERT_EQ(end - list, 2);
  EXPECT_EQ(list[0].move, MakeMoveWord(E2, E4) | (50u << 16));
  EXPECT_EQ(list[1].move, MakeMoveWord(G1, F3) | (30u << 16));
  EXPECT_EQ(PositionalMovesWhite(P, list, 51), list) << "above every gain: only the terminator";
  // This slot held e2e4 after the first call, so reading 0 shows that the empty result wrote its
  // terminator.
  EXPECT_EQ(list[0].move, 0u);
  ResetPositionalGain();
}

}  // namespace
