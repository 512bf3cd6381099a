// The search through the real binary: go modes, commands during a search,
// self-play and the bench.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "pipe_process.h"

namespace {

// Generous bounds that only guard against hangs.
constexpr double PROMPT = 5.0;

TEST(UciSearch, StopEndsAnInfiniteSearchWithBestmove) {
  EngineProcess e;
  ASSERT_TRUE(e.started());
  e.Send("position startpos moves e2e4");
  e.Send("go infinite");
  ASSERT_NE(e.WaitFor("info depth 2", PROMPT), "");
  usleep(200000);
  e.Send("stop");
  std::vector<std::string> seen;
  const std::string best = e.WaitFor("bestmove", PROMPT, &seen);
  ASSERT_NE(best, "");
  EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?")))
      << best;
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2].rfind("info multipv 1 ", 0), 0u) << "the final report precedes bestmove";
}

TEST(UciSearch, CommandsDuringASearch) {
  EngineProcess e;
  e.Send("position startpos");
  e.Send("go infinite");
  ASSERT_NE(e.WaitFor("info depth 1", PROMPT), "");
  e.Send("isready");
  std::vector<std::string> seen;
  ASSERT_NE(e.WaitFor("readyok", PROMPT, &seen), "");
  for (const std::string& l : seen) EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos);
  e.Send("go depth 1");  // dropped while searching
  e.Send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");  // dropped too
  e.Send("stop");
  const std::string best = e.WaitFor("bestmove", PROMPT);
  ASSERT_NE(best, "");
  EXPECT_NE(best, "bestmove NULL");
  // No second search follows: the next reply is the one to isready.
  e.Send("isready");
  EXPECT_EQ(e.WaitFor("", PROMPT), "readyok");
}

TEST(UciSearch, QuitDuringASearchEndsAtOnce) {
  EngineProcess e;
  e.Send("position startpos");
  e.Send("go infinite");
  ASSERT_NE(e.WaitFor("info depth 1", PROMPT), "");
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(PROMPT), 0);
}

TEST(UciSearch, LimitsAndTheNullAnswer) {
  struct Case {
    const char* position;
    const char* go;
    const char* best;  // a regular expression
  };
  const Case cases[] = {
      {"position startpos", "go movetime 200", "bestmove [a-h][1-8][a-h][1-8] ponder .*"},
      {"position startpos moves e2e4 e7e5", "go depth 4", "bestmove [a-h][1-8][a-h][1-8] ponder .*"},
      {"position fen 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "bestmove NULL"},
      {"position fen 7k/5Q2/5K2/8/8/8/8/8 b - - 0 1", "go infinite", "bestmove NULL"},
      {"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "go depth 5", "bestmove a1a8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    EngineProcess e;
    e.Send(c.position);
    e.Send(c.go);
    if (std::string(c.go) == "go infinite") {
      // With nothing to search the engine still waits for stop.
      e.Send("isready");
      ASSERT_NE(e.WaitFor("readyok", PROMPT), "");
      e.Send("stop");
    }
    const std::string best = e.WaitFor("bestmove", PROMPT);
    EXPECT_TRUE(std::regex_match(best, std::regex(c.best))) << best;
  }
}

// A stopped MultiPV analysis ends with lines that carry their moves: a score
// without a PV goes only before "bestmove NULL". Stops land at different points
// of an iteration, often right after a new one has begun.
TEST(UciSearch, StoppedMultiPVEndsWithCompleteLines) {
  EngineProcess e;
  e.Send("setoption name MultiPV value 3");
  const int delaysMs[] = {800, 1100, 1400, 1700, 2000, 2300};
  for (int delay : delaysMs) {
    SCOPED_TRACE(delay);
    e.Send("position startpos moves d2d4 g8f6 c2c4 e7e6");
    e.Send("go infinite");
    usleep(delay * 1000);
    e.Send("stop");
    std::vector<std::string> seen;
    const std::string best = e.WaitFor("bestmove", PROMPT, &seen);
    ASSERT_NE(best, "");
    ASSERT_NE(best, "bestmove NULL");
    for (const std::string& l : seen)
      if (l.rfind("info multipv", 0) == 0) {
        EXPECT_NE(l.find(" pv "), std::string::npos) << l;
      }
  }
}

// A GUI that ponders sends the ponder move back: "position ... moves X Y". So
// the engine names a ponder move only when there is one to play (none after a
// move that mates, stalemates or reaches the fifty-move draw) and never NULL.
TEST(UciSearch, PonderMoveIsAlwaysPlayable) {
  const char* const positions[] = {
      "startpos moves e2e4 e7e5",
      "fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",  // a1a8 mates
      "fen 7k/8/5KQ1/8/8/8/8/8 w - - 0 1",         // g6g7 mates
      "fen k7/8/1QK5/8/8/8/8/8 w - - 0 1",         // b6b7 mates
      "fen 8/8/8/4k3/8/8/8/R3K3 w - - 99 80",      // every quiet move ends the game by the fifty moves
      "fen 8/8/8/8/8/5k2/5p2/5K2 b - - 0 1",
  };
  for (const char* position : positions) {
    SCOPED_TRACE(position);
    EngineProcess e;
    e.Send("setoption name Ponder value true");
    e.Send(std::string("position ") + position);
    e.Send("go depth 6");
    const std::string best = e.WaitFor("bestmove", PROMPT);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(best, m, std::regex("bestmove ([a-h][1-8][a-h][1-8][nbrq]?)( ponder ([a-h][1-8][a-h][1-8][nbrq]?))?")))
        << best;
    std::string line = std::string("position ") + position;
    line += line.find(" moves ") == std::string::npos ? " moves " : " ";
    line += m[1].str();
    if (m[2].matched) line.append(" ").append(m[3].str());
    e.Send(line);
    e.Send("isready");
    EXPECT_EQ(e.WaitFor("", PROMPT), "readyok") << "refused: " << line;
  }
}

// Two engines play each other with `go movetime 50`; every move of one must be
// accepted by the other's `position ... moves` (a refused move ends that
// engine with an error, so its next readyok would be missing).
TEST(UciSearch, SelfPlayGamesStayLegal) {
  const char* openings[] = {"", "e2e4 c7c5", "d2d4 g8f6 c2c4 e7e6"};
  for (const char* opening : openings) {
    SCOPED_TRACE(opening);
    EngineProcess engines[2];
    std::string moves = opening;
    int plies = 0;
    std::istringstream count(moves);
    for (std::string w; count >> w;) plies++;
    for (int ply = plies; ply < plies + 40; ply++) {
      EngineProcess& e = engines[ply & 1];
      e.Send("position startpos" + (moves.empty() ? std::string() : " moves " + moves));
      e.Send("isready");
      ASSERT_EQ(e.WaitFor("readyok", PROMPT), "readyok") << "position refused after: " << moves;
      e.Send("go movetime 50");
      const std::string best = e.WaitFor("bestmove", PROMPT);
      ASSERT_NE(best, "") << "no bestmove after: " << moves;
      std::istringstream in(best);
      std::string word, move;
      in >> word >> move;
      if (move == "NULL") break;  // mate or stalemate
      moves += (moves.empty() ? "" : " ") + move;
    }
    for (EngineProcess& e : engines) {
      e.Send("quit");
      EXPECT_EQ(e.WaitExit(PROMPT), 0);
    }
  }
}

// In sudden death a clock of 2 ms or less is all reserve: every move is the
// first iteration's, never a deeper one's, with either time manager, and it is
// legal. One engine plays both sides of a game this way.
TEST(UciSearch, AClockOfNoMoreThanTheReservePlaysTheFirstIterationsMove) {
  const char* const clocks[] = {"go wtime 2 btime 2", "go wtime 0 btime 0", "go wtime 1 btime 1"};
  EngineProcess e;
  std::string moves;
  for (int ply = 0; ply < 60; ply++) {
    if (ply == 30) e.Send("setoption name AlternativeTimeUsage value true");
    const std::string go = clocks[ply % 3];
    SCOPED_TRACE(go + " after: " + moves);
    e.Send("position startpos" + (moves.empty() ? std::string() : " moves " + moves));
    e.Send(go);
    std::vector<std::string> seen;
    const std::string best = e.WaitFor("bestmove", PROMPT, &seen);
    ASSERT_NE(best, "");
    for (const std::string& l : seen) EXPECT_EQ(l.rfind("info depth 2", 0), std::string::npos) << l;
    std::istringstream in(best);
    std::string word, move;
    in >> word >> move;
    if (move == "NULL") break;  // mate or stalemate
    moves += (moves.empty() ? "" : " ") + move;
    e.Send("position startpos moves " + moves);
    e.Send("isready");
    ASSERT_EQ(e.WaitFor("readyok", PROMPT), "readyok") << "refused: " << move;
  }
}

TEST(UciSearch, BenchNodeCountIsReproducible) {
  std::string totals[2];
  for (std::string& total : totals) {
    EngineProcess e({"bench", "5"});
    total = e.WaitFor("Nodes searched:", 120);
    ASSERT_NE(total, "");
    EXPECT_NE(e.WaitFor("Nodes/second:", PROMPT), "");
    EXPECT_EQ(e.WaitExit(PROMPT), 0);
  }
  EXPECT_EQ(totals[0], totals[1]);
}

}  // namespace
