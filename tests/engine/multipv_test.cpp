// The analysis root: several lines (MultiPV and its centipawn window), the
// restriction to searchmoves, the single line of a timed search, and the
// analysis form in a timed game (AlwaysAnalyze).
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/search_control.h"
#include "uci/search_driver.h"
#include "base/settings.h"
#include "uci/go_command.h"
#include "search/stop_check.h"
#include "search/node_steps.h"
#include "search/report.h"
#include "search/root_multipv.h"
#include "search_fixture.h"

namespace {

struct Line {
  int number;
  int score;  // centipawns; mates as +-(30000 - distance)
  std::string pv;
};

struct Outcome {
  std::string output, bestmove;
  std::vector<Line> final;  // the report after the search, before bestmove
  std::set<std::string> firstMoves;  // of every line reported
};

class AnalysisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartEngineTables(); }
  void SetUp() override {
    CONTROL.poll_input = false;
    NewGame(pos.get(), true);
    HashClear();
  }
  void TearDown() override {
    CONTROL.poll_input = true;
    SETTINGS.multi_pv = 1;
    SETTINGS.multi_centi_pawn_pv = 65535;
    SETTINGS.always_analyze = false;
  }

  Outcome Run(const std::string& fen, const char* go) {
    Outcome r;
    r.output = SearchOutput(pos.get(), fen, go);
    r.bestmove = BestMoveOf(r.output);
    // Lines: "info multipv k ... score cp|mate v ... pv moves".
    static const std::regex line("info multipv (\\d+) .*score (cp|mate) (-?\\d+)[^\\n]* pv ([^\\n]*)");
    std::vector<Line> block;
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), line), end; it != end; ++it) {
      const int k = std::stoi((*it)[1]);
      int v = std::stoi((*it)[3]);
      if ((*it)[2] == "mate") v = v > 0 ? 30000 - v : -30000 - v;
      if (k == 1) block.clear();
      block.push_back({k, v, (*it)[4]});
      r.firstMoves.insert(((*it)[4].str()).substr(0, ((*it)[4].str()).find(' ')));
    }
    r.final = block;
    return r;
  }
  OwnedPosition pos;
};

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White takes a queen for nothing with c1g5; every other move is far worse.
const char* const FREE_QUEEN = "rnb1kbnr/pppp1ppp/8/4p1q1/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 1";

TEST(ApplySort, DescendingAndStable) {
  typeMPV mpv[6] = {{1, 10}, {2, 30}, {3, 10}, {4, 30}, {5, 20}, {0, 0}};
  APPLY_SORT(5, mpv);
  const uint32 order[] = {2, 4, 5, 1, 3};
  for (int i = 0; i < 5; i++) EXPECT_EQ(mpv[i].move, order[i]) << i;

  typeMPV untouched[3] = {{1, 10}, {2, 30}, {0, 0}};
  APPLY_SORT(0, untouched);
  EXPECT_EQ(untouched[0].move, 1u);
  typeMPV emptyFirst[3] = {{0, 10}, {2, 30}, {0, 0}};
  APPLY_SORT(2, emptyFirst);
  EXPECT_EQ(emptyFirst[1].move, 2u) << "an empty first line: nothing is sorted";
}

TEST_F(AnalysisTest, AsManyLinesAsLegalMovesAtMost) {
  // White: Kxb2 or d3d4, nothing else.
  const char* fen = "k7/8/8/3p4/8/3P3p/1r5P/K7 w - - 0 1";
  ASSERT_EQ(LegalMoves(pos.Set(fen)).size(), 2u);
  SETTINGS.multi_pv = 3;
  const Outcome r = Run(fen, "go depth 6");
  ASSERT_EQ(r.final.size(), 2u) << r.output;
  EXPECT_EQ(r.final[0].pv.substr(0, 4), "a1b2");
  EXPECT_EQ(r.final[1].pv.substr(0, 4), "d3d4");
  EXPECT_GT(r.final[0].score, r.final[1].score);
  EXPECT_EQ(r.output.find("info multipv 3"), std::string::npos);
  EXPECT_EQ(r.bestmove, "a1b2");
}

TEST_F(AnalysisTest, LinesComeInScoreOrderWithDistinctMoves) {
  struct Case {
    const char* fen;
    int lines;
  };
  const Case cases[] = {{START, 3}, {FREE_QUEEN, 4}, {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    SETTINGS.multi_pv = c.lines;
    const Outcome r = Run(c.fen, "go depth 6");
    ASSERT_EQ((int)r.final.size(), c.lines) << r.output;
    std::set<std::string> moves;
    for (size_t i = 0; i < r.final.size(); i++) {
      EXPECT_EQ(r.final[i].number, (int)i + 1);
      if (i) {
        EXPECT_LE(r.final[i].score, r.final[i - 1].score);
      }
      moves.insert(r.final[i].pv.substr(0, 4));
    }
    EXPECT_EQ((int)moves.size(), c.lines);
    EXPECT_EQ(r.bestmove, r.final[0].pv.substr(0, 4)) << "the best line is the move played";
  }
}

TEST_F(AnalysisTest, CentipawnWindowLeavesOutMuchWorseMoves) {
  struct Case {
    int window;
    size_t lines;
  };
  const Case cases[] = {{50, 1}, {65535, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    SetUp();
    SETTINGS.multi_pv = 3;
    SETTINGS.multi_centi_pawn_pv = c.window;
    const Outcome r = Run(FREE_QUEEN, "go depth 6");
    EXPECT_EQ(r.final.size(), c.lines) << r.output;
    ASSERT_FALSE(r.final.empty());
    EXPECT_EQ(r.final[0].pv.substr(0, 4), "c1g5");
    for (const Line& l : r.final) EXPECT_GE(l.score, r.final[0].score - c.window);
  }
}

// Sixteen pawns about to promote. A one-line search costs a few hundred
// nodes: the first move mates and every other one only has to be refuted
// against that. Every further line needs an exact score, and an open window
// on every move at the horizon works out the exact score of every promotion
// race below it: 20.8 M nodes at depth 1 with three lines once, more than
// 40 M at depth 2 with every move a line. The budgets hold such searches to
// a few hundred thousand nodes; the node limit of the go command only keeps
// a runaway search short. Every line names the depth it was found at.
TEST_F(AnalysisTest, MoreLinesKeepAShallowSearchSmall) {
  const char* fen = "8/PPPPPPPP/8/k7/7K/8/pppppppp/8 b - - 0 1";
  const struct {
    int lines;
    size_t reported;  // Black has 37 legal moves
    uint64 budget;
  } cases[] = {{1, 1, 5000}, {3, 3, 300000}, {250, 37, 1200000}};
  for (const auto& c : cases) {
    for (int depth : {1, 2, 3}) {
      SCOPED_TRACE("MultiPV " + std::to_string(c.lines) + " depth " + std::to_string(depth));
      SetUp();
      SETTINGS.multi_pv = c.lines;
      const std::string go = "go depth " + std::to_string(depth) + " nodes " + std::to_string(2 * c.budget);
      const Outcome r = Run(fen, go.c_str());
      EXPECT_LT(pos->nodes, c.budget);
      if (c.lines > 1) {
        EXPECT_EQ(r.final.size(), c.reported);
      }
      EXPECT_EQ(r.bestmove, "h2h1q");
      // Each line carries the depth of the iteration that found it, and the
      // last iteration is the one asked for.
      std::istringstream out(r.output);
      std::string iteration = "none";
      for (std::string l; std::getline(out, l);) {
        if (l.rfind("info depth ", 0) == 0) iteration = l.substr(11);
        if (l.rfind("info multipv ", 0) == 0) {
          EXPECT_NE(l.find(" depth " + iteration + " pv "), std::string::npos) << l;
        }
      }
      EXPECT_EQ(iteration, std::to_string(depth));
    }
  }
}

// The same race with a white queen on b7: Black's first move queens with
// check, and the quiescence search behind it checks and queens for both sides
// ply after ply. Without a floor under the quiescence search one line at depth
// 1 took 2.0 M nodes and five lines 3.2 M; below the floor a node stands pat.
TEST_F(AnalysisTest, QuiescenceStopsAtItsFloor) {
  const char* fen = "8/PQPPPPPP/8/k7/7K/8/pppppppp/8 b - - 0 1";
  const struct {
    int lines;
    uint64 budget;
  } cases[] = {{1, 100000}, {5, 150000}};
  for (const auto& c : cases) {
    for (int depth : {1, 2}) {
      SCOPED_TRACE("MultiPV " + std::to_string(c.lines) + " depth " + std::to_string(depth));
      SetUp();
      SETTINGS.multi_pv = c.lines;
      const std::string go = "go depth " + std::to_string(depth);
      const Outcome r = Run(fen, go.c_str());
      EXPECT_LT(pos->nodes, c.budget);
      EXPECT_EQ(r.bestmove, "h2h1q");
      ASSERT_FALSE(r.final.empty());
      EXPECT_GT(r.final[0].score, 0) << r.output;
    }
  }
}

TEST_F(AnalysisTest, SearchMovesRestrictTheRootAndStoreNothingThere) {
  for (int lines : {1, 2}) {
    SCOPED_TRACE(lines);
    SetUp();
    SETTINGS.multi_pv = lines;
    const Outcome r = Run(START, "go depth 6 searchmoves e2e4 d2d4");
    EXPECT_TRUE(r.bestmove == "e2e4" || r.bestmove == "d2d4") << r.bestmove;
    const std::set<std::string> listed{"e2e4", "d2d4"};
    for (const std::string& m : r.firstMoves) EXPECT_TRUE(listed.count(m)) << m;
    if (lines == 2) {
      EXPECT_EQ(r.firstMoves, listed) << r.output;
    }
    EXPECT_EQ((int)r.final.size(), lines);
    int stored = 0;
    ForEachMatch(pos->DYN->HASH, [&](typeHash*) { stored++; });
    EXPECT_EQ(stored, 0) << "no root hash entry";
  }
  // Without the restriction the root is stored.
  SetUp();
  Run(START, "go depth 4");
  int stored = 0;
  ForEachMatch(pos->DYN->HASH, [&](typeHash*) { stored++; });
  EXPECT_GT(stored, 0);
}

TEST_F(AnalysisTest, SearchMovesWithoutALegalMoveAnswerNull) {
  const Outcome r = Run(START, "go depth 4 searchmoves e2e5 a1a3");
  EXPECT_EQ(r.bestmove, "NULL");
}

// A timed game searches with the game root: it shows one line whatever MultiPV
// says, and nothing that an earlier analysis left behind.
TEST_F(AnalysisTest, TimedSearchShowsTheSingleBestLine) {
  SETTINGS.multi_pv = 3;
  const Outcome analysis = Run(START, "go depth 5");
  ASSERT_EQ(analysis.final.size(), 3u);
  const Outcome timed = Run(START, "go depth 5 wtime 600000 btime 600000");
  EXPECT_EQ(timed.output.find("info multipv 2"), std::string::npos) << timed.output;
  ASSERT_EQ(timed.final.size(), 1u);
  EXPECT_EQ(timed.bestmove, timed.final[0].pv.substr(0, 4));
  // With AlwaysAnalyze the timed game gets its lines.
  SETTINGS.always_analyze = true;
  const Outcome always = Run(START, "go depth 5 wtime 600000 btime 600000");
  EXPECT_EQ(always.final.size(), 3u);
}

// An exact, deep root entry with a single legal move lets the game root play
// it at once; the analysis form always searches.
TEST_F(AnalysisTest, AlwaysAnalyzeNeverPlaysAnInstantMove) {
  const char* fen = "k7/8/8/8/8/8/1r6/K7 w - - 0 1";  // only Kxb2
  for (bool always : {false, true}) {
    SCOPED_TRACE(always);
    SetUp();
    typePOS* P = pos.Set(fen);
    const std::vector<uint32> legal = LegalMoves(P);
    ASSERT_EQ(legal.size(), 1u);
    HashExact(P, legal[0], 24, 300, FLAG_EXACT);
    CONTROL.root.previous_depth = 24;
    CONTROL.root.previous_fast = true;
    SETTINGS.allow_instant_move = true;
    SETTINGS.always_analyze = always;
    std::string text = std::string("fen ") + fen;
    InitPosition(P, text.data());
    NEW_GAME = false;
    std::string go = "go wtime 600000 btime 600000 depth 3";
    InitSearch(P, go.data());
    testing::internal::CaptureStdout();
    Search(P);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bestmove a1b2"), std::string::npos) << out;
    EXPECT_EQ(out.find("info depth 1\n") != std::string::npos, always) << out;
  }
}

}  // namespace
