#include "eval_fixture.h"

namespace {

class PawnEvalTest : public EvalTest {
 protected:
  typePawnEval Pawns(const std::string& fen) {
    Set(fen);
    typePawnEval r;
    PawnEval(pos, &r);
    return r;
  }
};

constexpr sint32 Pair(int o, int e) { return o * 65536 + e; }

TEST_F(PawnEvalTest, NoPawnsLeavesTheCastlingTerm) {
  const typePawnEval r = Pawns("r3k3/8/8/8/8/8/8/R3K2R w KQq - 0 1");
  EXPECT_EQ((sint32)r.SCORE, Pair(5, 0));  // two White rights against one Black
  EXPECT_EQ(r.wDrawWeight, 36);
  EXPECT_EQ(r.bDrawWeight, 36);
  EXPECT_EQ(r.OpenFileCount, 8);
}

TEST_F(PawnEvalTest, SingleRookPawn) {
  // Isolated on an open file -(15,20), one island -3; passed, but on the second
  // rank worth nothing; both kings 24 from the pawn.
  const typePawnEval r = Pawns("4k3/8/8/8/8/8/P7/4K3 w - - 0 1");
  EXPECT_EQ((sint32)r.SCORE, Pair(-15, -23));
  EXPECT_EQ(r.wPassedFiles, 1);
  EXPECT_EQ(r.wPfile_count, 1);
  EXPECT_EQ(r.wDrawWeight, 5 * 5);
}

TEST_F(PawnEvalTest, PassedAgainstOutnumberedStopper) {
  const typePawnEval r = Pawns("4k3/8/3p4/4P3/3P1P2/8/8/4K3 w - - 0 1");
  EXPECT_TRUE(r.wPassedFiles & (1 << 4));
  const typePawnEval lone = Pawns("4k3/8/3p4/4P3/5P2/8/8/4K3 w - - 0 1");  // one defender against one
  EXPECT_TRUE(lone.wPassedFiles & (1 << 4));
  const typePawnEval none = Pawns("4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(none.wPassedFiles & (1 << 4));
}

TEST_F(PawnEvalTest, BlockedPawnsCountTwice) {
  const typePawnEval r = Pawns("4k3/8/8/4p3/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(r.wPlight, 10);  // e4 is light, value 5, blocked
  EXPECT_EQ(r.wPdark, 0);
  EXPECT_EQ(r.bPdark, 10);
  const typePawnEval free = Pawns("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
  EXPECT_EQ(free.wPlight, 5);
}

TEST_F(PawnEvalTest, KingShelter) {
  Set("4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(WhiteKingDanger(pos, G1), 35u);
  Set("4k3/8/8/8/8/7P/5PP1/6K1 w - - 0 1");
  EXPECT_EQ(WhiteKingDanger(pos, G1), 30u);
  // On e1 with the short right: 85 shelter + 4 diagonal + 25 storms = 114 on
  // its own square, so the castled king's 35 + 5 counts.
  const typePawnEval r = Pawns("4k3/8/8/8/8/8/5PPP/4K2R w K - 0 1");
  EXPECT_EQ(WhiteKingDanger(pos, E1), 114u);
  EXPECT_EQ(r.wKdanger, 40u << 16);
  // The mirror for Black.
  Set("6k1/5ppp/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(BlackKingDanger(pos, G8), 35u);
}

TEST_F(PawnEvalTest, HashRoundTrip) {
  const typePawnEval r = Pawns("r1bqkbnr/pp1ppppp/2n5/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
  typePawnEval copy;
  ASSERT_TRUE(PawnHashProbe(pos->DYN->PAWN_HASH, &copy));
  EXPECT_EQ(memcmp(&copy, &r, sizeof r), 0);
  // A torn entry (one data word changed behind the key's back) fails the check.
  typePawnEval* slot = &PawnHash[pos->DYN->PAWN_HASH & (PawnHashSize - 1)];
  slot->SCORE ^= 1;
  EXPECT_FALSE(PawnHashProbe(pos->DYN->PAWN_HASH, &copy));
}

}  // namespace
