// `go nodes`, `go mate` and the end of a search at a settled mate, through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "common_process.h"
#include "pipe_process.h"

namespace {

constexpr double PROMPT = 20.0;
// Nodes are counted where the clock is looked at: every 4096 moves of White
// on the controlling thread (Black may make many more in between), so a
// search may run this far past its limit.
constexpr long long NODE_SLACK = 8 * 4096;

struct Answer {
  std::string best;        // the bestmove line
  std::string lastReport;  // the info multipv line just before it
  std::vector<std::string> lines;
};

// Runs the go command to its own end: no stop is sent.
Answer Go(const std::string& position, const std::string& go) {
  EngineProcess e;
  e.Send(position);
  e.Send(go);
  Answer a;
  a.best = e.WaitFor("bestmove", PROMPT, &a.lines);
  for (const std::string& l : a.lines)
    if (l.rfind("info multipv 1 ", 0) == 0) a.lastReport = l;
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(PROMPT), 0);
  return a;
}

long long Number(const std::string& line, const std::string& word) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(" " + word + " (-?\\d+)"))) return -1;
  return std::stoll(m[1]);
}

const std::regex MOVE_ANSWER("bestmove [a-h][1-8][a-h][1-8][nbrq]? ponder \\S+");

TEST(GoLimits, NodesEndTheSearchOnceReached) {
  for (long long n : {1LL, 3000LL, 40000LL, 400000LL}) {
    for (const char* position : {"position startpos", "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4"}) {
      SCOPED_TRACE(std::string(position) + " nodes " + std::to_string(n));
      const Answer a = Go(position, "go nodes " + std::to_string(n));
      EXPECT_TRUE(std::regex_match(a.best, MOVE_ANSWER)) << a.best;
      const long long searched = Number(a.lastReport, "nodes");
      EXPECT_GE(searched, n);
      EXPECT_LE(searched, n + NODE_SLACK);
    }
  }
}

// The same node limit gives the same search: same lines, same move.
TEST(GoLimits, NodeLimitedSearchesRepeat) {
  const std::string position = "position startpos moves d2d4 g8f6 c2c4 e7e6";
  const Answer first = Go(position, "go nodes 60000"), second = Go(position, "go nodes 60000");
  auto reports = [](const Answer& a) {
    std::vector<std::string> out;
    for (const std::string& l : a.lines)
      if (l.rfind("info multipv", 0) == 0) out.push_back(std::regex_replace(l, std::regex(" time \\d+| nps \\d+"), ""));
    return out;
  };
  EXPECT_EQ(reports(first), reports(second));
  EXPECT_EQ(first.best, second.best);
}

// `go mate N` ends by itself once a mate in N or fewer is found; otherwise the
// other limits end it.
TEST(GoLimits, MateEndsTheSearchOnceAMateIsFound) {
  struct Case {
    const char* fen;
    const char* go;
    const char* best;   // start of the bestmove line
    const char* score;  // score of the last report
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 1", "bestmove a1a8", "mate 1"},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go mate 3", "bestmove a1a8", "mate 1"},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "go mate 2", "bestmove c6c7", "mate 2"},
      {"k7/8/2K5/8/8/8/8/7R b - - 0 1", "go mate 2 depth 6", "bestmove a8", ""},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "go mate 1 depth 7", "bestmove c6c7", "mate 2"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go mate 2 nodes 20000", "bestmove ", "cp"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go mate 3 movetime 300", "bestmove ", "cp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.go);
    const Answer a = Go(std::string("position fen ") + c.fen, c.go);
    EXPECT_EQ(a.best.rfind(c.best, 0), 0u) << a.best;
    EXPECT_NE(a.lastReport.find(std::string(" score ") + c.score), std::string::npos) << a.lastReport;
    const long long limit = Number(c.go, "depth");
    if (limit > 0) {
      EXPECT_EQ(Number(a.lastReport, "depth"), limit) << "ends at the depth limit";
    } else if (std::string(c.score).rfind("mate", 0) == 0) {
      EXPECT_LT(Number(a.lastReport, "depth"), 20) << "ends long before the deepest iteration";
    }
  }
}

// The two words without their numbers are refused like the other limits.
TEST(GoLimits, WordsWithoutValues) {
  for (const char* go : {"go nodes", "go mate"}) {
    const ProcessResult m = RunProgram(VELBRIN_BIN, {}, std::string("position startpos\n") + go + "\nstop\n");
    EXPECT_EQ(m.status, 0) << go;
    EXPECT_NE(m.out.find(std::string("info string ") + go + " without a value ignored"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("bestmove "), std::string::npos) << m.out;
  }
}

// A mate proven at a depth well past its length (twice its plies and 8 more)
// ends the search on its own, whatever the clock allows: deeper iterations
// cannot change the move. A mate in one with ten minutes on the clock used to
// iterate to depth 69 for seconds. An infinite or ponder search stops
// iterating as well and waits; a depth the go command names is searched to.
TEST(GoLimits, SettledMateEndsTheIterations) {
  struct Case {
    const char* fen;
    const char* go;
    const char* end;  // sent after a pause ("" for none)
    const char* best;
    int deepest;  // greatest depth reported, at most (exactly with "go depth")
  };
  const char* const MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/1R1R2K1 w - - 0 1";
  const char* const MATE_IN_ONE_BLACK = "1r1r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
  const Case cases[] = {
      {MATE_IN_ONE, "go wtime 600000 btime 600000", "", "bestmove d1d8", 10},
      {MATE_IN_ONE_BLACK, "go wtime 600000 btime 600000", "", "bestmove d8d1", 10},
      {MATE_IN_ONE, "go movetime 60000", "", "bestmove d1d8", 10},
      {MATE_IN_ONE, "go infinite", "stop", "bestmove d1d8", 10},
      {MATE_IN_ONE, "go ponder wtime 600000 btime 600000", "ponderhit", "bestmove d1d8", 10},
      // Mated in one: the only move, then the mate.
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", "go wtime 600000 btime 600000", "", "bestmove a8b8", 12},
      // Mate in two.
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "go wtime 600000 btime 600000", "", "bestmove c6c7", 14},
      {MATE_IN_ONE, "go depth 30", "", "bestmove d1d8", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.go);
    EngineProcess e;
    e.Send(std::string("position fen ") + c.fen);
    e.Send(c.go);
    if (*c.end) {
      // The old iterations passed depth 50 in this time.
      usleep(300000);
      e.Send(c.end);
    }
    std::vector<std::string> seen;
    const std::string best = e.WaitFor("bestmove", PROMPT, &seen);
    EXPECT_EQ(best.rfind(c.best, 0), 0u) << best;
    long long deepest = 0;
    for (const std::string& l : seen)
      if (l.rfind("info multipv 1 ", 0) == 0) deepest = std::max(deepest, Number(l, "depth"));
    if (std::string(c.go).rfind("go depth", 0) == 0) {
      EXPECT_EQ(deepest, c.deepest);
    } else {
      EXPECT_GE(deepest, 1);
      EXPECT_LE(deepest, c.deepest);
    }
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(PROMPT), 0);
  }
}

}  // namespace
