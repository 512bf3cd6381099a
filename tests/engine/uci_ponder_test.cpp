// Pondering and the wait of a finished infinite or ponder search, through
// the real binary.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common_process.h"
#include "pipe_process.h"

namespace {

// Generous bounds that only guard against hangs.
constexpr double PROMPT = 10.0;
const std::regex MOVE_ANSWER("bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?");

bool NoBestmove(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (l.rfind("bestmove", 0) == 0) return false;
  return true;
}

// The engine answers isready and has printed no bestmove meanwhile.
void ExpectStillWaiting(EngineProcess& e) {
  e.Send("isready");
  std::vector<std::string> seen;
  ASSERT_NE(e.WaitFor("readyok", PROMPT, &seen), "");
  EXPECT_TRUE(NoBestmove(seen));
}

TEST(UciPonder, PonderhitTurnsPonderingIntoATimedMove) {
  EngineProcess e;
  e.Send("position startpos moves e2e4");
  e.Send("go ponder wtime 2000 btime 2000");
  ASSERT_NE(e.WaitFor("info depth 6", PROMPT), "");
  ExpectStillWaiting(e);
  e.Send("ponderhit");
  const std::string best = e.WaitFor("bestmove", PROMPT);
  EXPECT_TRUE(std::regex_match(best, MOVE_ANSWER)) << best;
}

TEST(UciPonder, StopEndsPondering) {
  EngineProcess e;
  e.Send("position startpos");
  e.Send("go ponder wtime 100000 btime 100000");
  ASSERT_NE(e.WaitFor("info depth 4", PROMPT), "");
  e.Send("stop");
  const std::string best = e.WaitFor("bestmove", PROMPT);
  EXPECT_TRUE(std::regex_match(best, MOVE_ANSWER)) << best;
}

// The nodes of the last report before the bestmove of a depth-limited search.
long long NodesOfSearch(EngineProcess& e, const std::string& go) {
  e.Send(go);
  std::vector<std::string> seen;
  if (e.WaitFor("bestmove", PROMPT, &seen).empty()) return -1;
  std::smatch m;
  for (auto l = seen.rbegin(); l != seen.rend(); ++l)
    if (std::regex_search(*l, m, std::regex("^info multipv 1 .* nodes (\\d+) "))) return std::stoll(m[1]);
  return -1;
}

// A ucinewgame that stops a search still starts the new game once the
// bestmove is out: the start position, and tables as fresh as at start-up, so
// that the next search counts exactly the nodes of a fresh engine's.
TEST(UciPonder, UcinewgameStopsASearchAndStartsTheNewGame) {
  EngineProcess fresh;
  const long long expected = NodesOfSearch(fresh, "go depth 7");
  ASSERT_GT(expected, 0);
  for (const char* go : {"go infinite", "go wtime 100000 btime 100000"}) {
    SCOPED_TRACE(go);
    EngineProcess e;
    e.Send("position startpos moves d2d4");
    e.Send(go);
    ASSERT_NE(e.WaitFor("info depth 5", PROMPT), "");
    e.Send("ucinewgame");
    const std::string best = e.WaitFor("bestmove", PROMPT);
    EXPECT_TRUE(std::regex_search(best, std::regex("^bestmove [a-h][78]"))) << "the old position's answer: " << best;
    EXPECT_EQ(NodesOfSearch(e, "go depth 7"), expected);
    e.Send("setoption name GetFEN");
    EXPECT_EQ(e.WaitFor("info string", PROMPT), "info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  }
}

// A search with nothing left to do waits for stop (or ponderhit) before its
// bestmove, and every command is honoured while it waits.
TEST(UciPonder, FinishedSearchWaits) {
  struct Case {
    const char* go;
    const char* end;  // the command that ends the wait
  };
  const Case cases[] = {
      {"go infinite depth 2", "stop"},
      {"go ponder depth 2", "ponderhit"},
      {"go ponder wtime 1000 btime 1000 depth 2", "stop"},
      {"go infinite nodes 3000", "stop"},
      {"go ponder nodes 3000", "ponderhit"},
      {"go infinite mate 2 depth 3", "stop"},
      {"go infinite", "ucinewgame"},  // checkmated root: nothing to search at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    EngineProcess e;
    const bool mated = std::string(c.go) == "go infinite";
    e.Send(mated ? "position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1" : "position startpos");
    e.Send(c.go);
    std::vector<std::string> seen;
    ASSERT_NE(e.WaitFor("info multipv 1", PROMPT, &seen), "");
    usleep(300000);  // a depth-2 search is long over by then
    ExpectStillWaiting(e);
    // Another position and options meanwhile do not change the answer.
    e.Send("position fen 4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
    e.Send("setoption name Hash value 1");
    ASSERT_NE(e.WaitFor("info string Optional TranspositionalTabularSizing 1", PROMPT, &seen), "");
    ExpectStillWaiting(e);
    e.Send(c.end);
    const std::string best = e.WaitFor("bestmove", PROMPT);
    if (mated) {
      EXPECT_EQ(best, "bestmove NULL");
    } else {
      // A White move of the start position.
      EXPECT_TRUE(std::regex_search(best, std::regex("^bestmove [a-h][12][a-h][34] ponder"))) << best;
    }
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(PROMPT), 0);
  }
}

// A `go` while a finished search waits: its bestmove first, then the new search.
TEST(UciPonder, GoDuringTheWaitRunsAfterTheBestmove) {
  EngineProcess e;
  e.Send("position startpos");
  e.Send("go infinite depth 2");
  ASSERT_NE(e.WaitFor("info multipv 1", PROMPT), "");
  usleep(300000);
  ExpectStillWaiting(e);
  e.Send("position startpos moves e2e4");
  e.Send("go depth 2");
  std::vector<std::string> seen;
  const std::string first = e.WaitFor("bestmove", PROMPT);
  EXPECT_TRUE(std::regex_search(first, std::regex("^bestmove [a-h][12]"))) << first;
  const std::string second = e.WaitFor("bestmove", PROMPT);
  EXPECT_TRUE(std::regex_search(second, std::regex("^bestmove [a-h][78]"))) << second;
}

TEST(UciPonder, GoKeywordWithoutItsValue) {
  const char* const gos[] = {"go depth", "go wtime 100 btime 100 movestogo"};
  for (const char* go : gos) {
    SCOPED_TRACE(go);
    EngineProcess e;
    e.Send("position startpos");
    e.Send(go);
    e.Send("stop");  // `go depth` alone searches without end
    const std::string word = std::string(go).substr(std::string(go).rfind(' ') + 1);
    EXPECT_NE(e.WaitFor("info string go " + word + " without a value ignored", PROMPT), "");
    EXPECT_NE(e.WaitFor("bestmove", PROMPT), "");
  }
}

TEST(UciPonder, UnknownGoWordIsFatal) {
  const ProcessResult r = RunProgram(VELBRIN_BIN, {}, "position startpos\ngo wtime 1000 bogus 1000\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("*** ERRORE ***\ngo string: bogus"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("bestmove"), std::string::npos);
}

}  // namespace
