// `go searchmoves` through the real binary: the root keeps to the listed
// moves with every kind of go, and a list without moves leaves every move.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pipe_process.h"

namespace {

constexpr double PROMPT = 20.0;

struct Answer {
  std::string best;                  // the move of the bestmove line
  std::set<std::string> firstMoves;  // first moves of every reported pv
};

// Sends the lines, then `end` (if any) after a pause, and reads the answer.
Answer Ask(EngineProcess& e, const std::vector<std::string>& lines, const std::string& end) {
  for (const std::string& l : lines) e.Send(l);
  if (!end.empty()) {
    usleep(300000);
    e.Send(end);
  }
  std::vector<std::string> seen;
  const std::string best = e.WaitFor("bestmove ", PROMPT, &seen);
  EXPECT_NE(best, "");
  Answer a;
  std::istringstream words(best.substr(best.size() < 9 ? best.size() : 9));
  words >> a.best;
  for (const std::string& l : seen) {
    const size_t at = l.find(" pv ");
    if (l.rfind("info multipv", 0) == 0 && at != std::string::npos)
      a.firstMoves.insert(l.substr(at + 4, l.find(' ', at + 4) - at - 4));
  }
  return a;
}

TEST(SearchMoves, EveryKindOfGoKeepsToTheList) {
  struct Case {
    const char* position;
    const char* go;    // the searchmoves words follow
    const char* end;   // sent after a pause, or ""
    const char* list;  // the moves listed
  };
  const char* const WHITE = "position startpos";
  const char* const BLACK = "position startpos moves e2e4";
  const Case cases[] = {
      {WHITE, "go wtime 5000 btime 5000", "", "a2a3"},
      {BLACK, "go wtime 5000 btime 5000 winc 100 binc 100", "", "a7a6"},
      {WHITE, "go wtime 5000 btime 5000 movestogo 10", "", "a2a3 h2h3"},
      {WHITE, "go movetime 300", "", "a2a3"},
      {BLACK, "go depth 6", "", "a7a6 h7h6"},
      {WHITE, "go nodes 30000", "", "a2a3"},
      {BLACK, "go infinite", "stop", "a7a6"},
      {WHITE, "go ponder wtime 5000 btime 5000", "ponderhit", "a2a3"},
      {BLACK, "go ponder", "stop", "h7h6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " " + c.go + " searchmoves " + c.list);
    std::set<std::string> listed;
    std::istringstream words(c.list);
    for (std::string w; words >> w;) listed.insert(w);
    EngineProcess e;
    const Answer a = Ask(e, {c.position, std::string(c.go) + " searchmoves " + c.list}, c.end);
    EXPECT_TRUE(listed.count(a.best)) << a.best;
    for (const std::string& m : a.firstMoves) EXPECT_TRUE(listed.count(m)) << m;
  }
}

// With AlwaysAnalyze, and after a deep search whose hash entry would answer
// at once with another move, the clock still keeps to the list.
TEST(SearchMoves, AnalysisFormAndHashAnswerKeepToTheList) {
  {
    EngineProcess e;
    e.Send("setoption name AlwaysAnalyze value true");
    EXPECT_EQ(Ask(e, {"position startpos", "go wtime 3000 btime 3000 searchmoves g2g4"}, "").best, "g2g4");
  }
  // Kxb2 wins the rook: the first search leaves a deep exact entry for it,
  // the second may not answer from it.
  EngineProcess e;
  const std::string position = "position fen k7/8/8/8/8/8/1r5P/K7 w - - 0 1";
  ASSERT_EQ(Ask(e, {position, "go wtime 60000 btime 60000"}, "").best, "a1b2");
  EXPECT_EQ(Ask(e, {position, "go wtime 60000 btime 60000 searchmoves h2h3"}, "").best, "h2h3");
}

// `searchmoves` with no move after it restricts nothing; a list of moves none
// of which is legal leaves nothing to play.
TEST(SearchMoves, AListWithoutMovesMeansEveryMove) {
  struct Case {
    const char* go;
    const char* end;
  };
  const Case cases[] = {
      {"go depth 4 searchmoves", ""},
      {"go wtime 2000 btime 2000 searchmoves", ""},
      {"go searchmoves zz depth 3", ""},
      {"go infinite searchmoves", "stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    EngineProcess e;
    const Answer a = Ask(e, {"position startpos", c.go}, c.end);
    EXPECT_NE(a.best, "NULL");
    EXPECT_EQ(a.best.size(), 4u) << a.best;
  }
  EngineProcess e;
  EXPECT_EQ(Ask(e, {"position startpos", "go wtime 2000 btime 2000 searchmoves e2e5"}, "").best, "NULL");
}

}  // namespace
