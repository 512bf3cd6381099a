#include "base/settings.h"
#include "eval_fixture.h"
#include "board/make_move.h"

namespace {

TEST_F(EvalTest, LazyExitAndItsMargin) {
  Set("r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 0 1");
  Eval(pos, -0x7fff0000, 0x7fff0000, 0);
  const uint32 move = MakeMoveWord(F1, C4);
  Make(pos, move);
  EvalHashClear();
  Eval(pos, -10000, -9999, move);  // White's window far below the estimate
  EXPECT_EQ(pos->DYN->lazy, 1);
  const int total = -pos->DYN->Value;  // White made the move
  EXPECT_EQ(pos->DYN->PositionalValue, total - MATERIAL[(pos->DYN->material >> 8) & 0x7FFFFF].Value);

  const uint32 reply = MakeMoveWord(F8, C5);
  Make(pos, reply);
  EvalHashClear();
  Eval(pos, 10000, 10001, reply);
  EXPECT_EQ(pos->DYN->lazy, 2);
  const int seen = pos->DYN->Value;  // Black's view, Black made the move
  // Within the widened margin (16 per lazy ply of the parent): full evaluation.
  pos->DYN[-1].lazy = 1;
  EvalHashClear();
  Eval(pos, seen - 30, seen - 10, reply);
  EXPECT_EQ(pos->DYN->lazy, 0);
}

TEST_F(EvalTest, FiftyMoveDamping) {
  Set("4k3/8/8/8/3R4/8/2P5/4K3 w - - 0 1");
  const int v = Fresh();
  ASSERT_NE(v, 0);
  Set("4k3/8/8/8/3R4/8/2P5/4K3 w - - 82 1");
  EXPECT_EQ(Fresh(), 32 * v / 64);
  Set("4k3/8/8/8/3R4/8/2P5/4K3 w - - 50 1");
  EXPECT_EQ(Fresh(), v);
}

TEST_F(EvalTest, RandomTerm) {
  Set("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 1");
  const int base = Fresh();
  SETTINGS.random_count = 2;
  SETTINGS.random_bits = 1;
  bool varied = false;
  for (int i = 0; i < 64; i++) {
    const int v = Fresh();
    EXPECT_LE(abs(v - base), 2);
    varied |= v != base;
  }
  EXPECT_TRUE(varied);
  SETTINGS.random_count = 0;
  EXPECT_EQ(Fresh(), base);
}

TEST_F(EvalTest, MaterialOutsideTheTable) {
  Set("QQQQ4/8/8/8/8/3k4/8/4K3 b - - 0 1");
  EXPECT_TRUE(pos->DYN->material & 0x80000000);
  const int v = White();
  EXPECT_EQ(pos->DYN->flags, 0x02);
  EXPECT_EQ(v - pos->DYN->PositionalValue, 4 * 975);
  // Back within the limits: the table entry serves and the mark is cleared.
  Set("1Q6/8/8/8/8/3k4/8/4K3 b - - 0 1");
  pos->DYN->material |= 0x80000000;
  White();
  EXPECT_FALSE(pos->DYN->material & 0x80000000);
  EXPECT_EQ(pos->DYN->flags, 0x02);
}

struct DrawCase {
  const char* fen;
  const char* why;
};

TEST_F(EvalTest, RecognisedDraws) {
  const DrawCase cases[] = {
      {"7k/8/8/7P/8/8/8/4KB2 w - - 0 1", "bishop of the wrong colour"},
      {"7k/8/8/7P/7P/8/8/4KB2 b - - 0 1", "bishop of the wrong colour, two pawns"},
      {"1k6/P7/8/8/8/8/8/4K1N1 b - - 0 1", "knight and a rook pawn on the seventh"},
      {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", "lone bishop"},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.why);
    Set(c.fen);
    EXPECT_EQ(Fresh(), 0);
  }
  // The exception keeps its value.
  Set("7k/6p1/7p/7P/8/8/8/4KB2 w - - 0 1");
  EXPECT_NE(Fresh(), 0);
}

TEST_F(EvalTest, BishopKnightDrivesToTheRightCorner) {
  // Dark bishop: a1 and h8 are the mating corners.
  Set("8/8/8/8/8/2K1BN2/8/k7 w - - 0 1");
  const int right = White();
  Set("8/8/8/8/8/2K1BN2/8/7k w - - 0 1");
  const int wrong = White();
  EXPECT_GT(right, wrong + 100);
}

}  // namespace
