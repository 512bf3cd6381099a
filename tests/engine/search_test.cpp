// Whole searches through the driver: mates, draws, material, the report texts.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "eval/evaluation.h"
#include "search/search_control.h"
#include "search/stop_check.h"
#include "board/make_move.h"
#include "search/node_steps.h"
#include "search/report.h"
#include "search_fixture.h"

namespace {

// Runs searches from a FEN and a go command and judges them by the printed text: the best move and
// the last score reported. Run does this for the fixture's one position, which SetUp resets for
// each test. Two tests go below the printed text, one replaying the chosen move on the board and
// one asking the draw test directly, while the score formatter is checked without any position.
struct SearchResult {
  std::string output, bestmove, score;
};

// CONTROL is shared with the tests that run later, so TearDown turns poll_input back on; it runs
// even when an assertion ends a test early.
class SearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartEngineTables(); }
  void SetUp() override {
    CONTROL.poll_input = false;
    NewGame(pos.get(), true);
  }
  void TearDown() override { CONTROL.poll_input = true; }

  SearchResult Run(const std::string& fen, const char* go) {
    SearchResult r;
    r.output = SearchOutput(pos.get(), fen, go);
    r.bestmove = BestMoveOf(r.output);
    // The score of the last report line.
    static const std::regex score("score (cp|mate) (-?\\d+)");
    // Each match overwrites the one before, so the last report wins, and without a report the
    // score stays empty. A bound suffix after the number is dropped.
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), score), end; it != end; ++it)
      r.score = (*it)[1].str() + " " + (*it)[2].str();
    return r;
  }
  OwnedPosition pos;
};

TEST_F(SearchTest, FindsMatesWithTheRightDistance) {
  for (const MateCase& c : MATE_CASES) {
    SCOPED_TRACE(c.fen);
    // SetUp runs once for the whole table, so each case needs its own new game.
    NewGame(pos.get(), true);
    const SearchResult r = Run(c.fen, c.go);
    EXPECT_EQ(r.score, c.score);
    if (*c.best) {
      EXPECT_EQ(r.bestmove, c.best);
    }
    // A move that mates has no reply to ponder on; every other names one.
    const std::string tail = std::string(c.score) == "mate 1" ? "\n" : " ponder ";
    EXPECT_NE(r.output.find("bestmove " + r.bestmove + tail), std::string::npos) << r.output;
  }
}

TEST_F(SearchTest, RootWithoutLegalMovesAnswersNull) {
  struct Case {
    const char* fen;
    const char* score;
  };
  const Case cases[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "mate 0"},  // checkmated
      {"7k/5Q2/5K2/8/8/8/8/8 b - - 0 1", "cp 0"},    // stalemated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const SearchResult r = Run(c.fen, "go depth 5");
    EXPECT_EQ(r.score, c.score);
    // The score line, then "bestmove NULL" alone.
    EXPECT_NE(r.output.find("score " + std::string(c.score) + " depth 0\nbestmove NULL\n"), std::string::npos)
        << r.output;
  }
}

// The pawn on d4 has opened the diagonal from c1, and nothing defends the queen on g5.
TEST_F(SearchTest, TakesAHangingQueen) {
  const SearchResult r = Run("rnb1kbnr/pppp1ppp/8/4p1q1/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1", "go depth 6");
  EXPECT_EQ(r.bestmove, "c1g5");
}

// With the queen on b6 the black king on a8 is not in check but has no square, so any white king
// move would be stalemate.
TEST_F(SearchTest, AvoidsStalemateWhenWinning) {
  const char* fen = "k7/8/1Q6/8/8/8/8/2K5 w - - 0 1";
  const SearchResult r = Run(fen, "go depth 10");
  ASSERT_EQ(r.score.rfind("mate ", 0), 0u) << r.score;
  typePOS* P = pos.Set(fen);
  const uint32 m = MoveOf(P, r.bestmove.c_str());
  Make(P, m);
  // Evaluation follows each Make, as the king-check field read below belongs to the position just
  // reached.
  Eval(P, EVAL_MIN, EVAL_MAX, m);
  EXPECT_FALSE(GeneratedList(P).empty());
  int legal = 0;
  // The generated replies may leave the black king attacked, so each is made and counted only if
  // bKcheck is 0. Masking with 0x7fff drops the upper bits, and Make and Undo must get the same
  // word.
  for (uint32 reply : GeneratedList(P)) {
    Make(P, reply & 0x7fff);
    Eval(P, EVAL_MIN, EVAL_MAX, reply & 0x7fff);
    legal += P->DYN->bKcheck == 0;
    Undo(P, reply & 0x7fff);
  }
  EXPECT_GT(legal, 0) << "the reply " << r.bestmove << " leaves Black without a move";
}

// Qe5+ is met by Rg7, then Qe8+ by Rg8, and the checks start again, which makes up for the three
// rooks against the queen.
TEST_F(SearchTest, SavesALostGameByPerpetualCheck) {
  const SearchResult r = Run("6rk/7p/8/8/8/r7/r4PPP/4Q1K1 w - - 0 1", "go depth 12");
  EXPECT_EQ(r.bestmove, "e1e5");
  EXPECT_EQ(r.score, "cp 0");
}

// One earlier occurrence is enough for a draw. After only three plies the knight is still on f6,
// so the position is new. The last FEN has a halfmove clock of 100, fifty moves by each side.
TEST_F(SearchTest, RepetitionAndFiftyMovesScoreZeroAtEntry) {
  typePOS* P = pos.get();
  char moves[] = "startpos moves g1f3 g8f6 f3g1 f6g8";
  InitPosition(P, moves);
  EXPECT_TRUE(DrawOrStopped(P)) << "the start position four plies back";
  char fewer[] = "startpos moves g1f3 g8f6 f3g1";
  InitPosition(P, fewer);
  EXPECT_FALSE(DrawOrStopped(P));
  char fifty[] = "fen 4k3/8/8/8/8/8/8/R3K3 w - - 100 80";
  InitPosition(P, fifty);
  EXPECT_TRUE(DrawOrStopped(P));
}

TEST_F(SearchTest, DepthLimitEndsAfterThatIteration) {
  const SearchResult r = Run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go depth 3");
  EXPECT_NE(r.output.find("info depth 3\n"), std::string::npos);
  EXPECT_EQ(r.output.find("info depth 4\n"), std::string::npos);
  EXPECT_FALSE(r.bestmove.empty());
  EXPECT_NE(r.bestmove, "NULL");
  // The root depth is twice the nominal one: go depth 3 gives 6.
  EXPECT_EQ(CONTROL.root.depth, 6);
}

TEST(ScoreText, MateDistancesAndBounds) {
  struct Case {
    int value;
    const char* text;
  };
  // The mate values fit (30001 - |value|) / 2, rounded down: 29998 gives 3 / 2 = 1 and 28977 gives
  // 1024 / 2 = 512. One point lower, 28976 is already a plain score.
  const Case cases[] = {{29999, "mate 1"}, {29997, "mate 2"},  {29998, "mate 1"}, {-29998, "mate -1"},
                        {-29996, "mate -2"}, {28977, "mate 512"}, {28976, "cp 28976"}, {-28976, "cp -28976"},
                        {0, "cp 0"},        {-30000, "mate 0"}};
  for (const Case& c : cases) {
    char out[32];
    EXPECT_STREQ(cp_mate(c.value, out), c.text) << c.value;
  }
}

}  // namespace
