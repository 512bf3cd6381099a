// The reader thread that owns standard input against the controlling thread
// that takes its lines: sessions of the real binary with commands during a
// search (isready, stop, ponderhit, quit) and input that ends while a search
// runs or waits, on one thread and on four. Under ThreadSanitizer the engine
// exits with a report's status, so each session ending with status 0 is the
// check that the handover of lines is clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipe_process.h"

namespace {

constexpr double PROMPT = 20.0;

// One step: a line to send ("" sends nothing; "<end>" closes the input) and
// the start of the line to wait for ("" waits for nothing).
struct Step {
  const char* send;
  const char* expect;
};

struct Session {
  const char* name;
  std::vector<Step> steps;  // the engine must have exited with 0 after the last one
};

const char KIWIPETE[] = "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

const Session SESSIONS[] = {
    {"isready and stop during go infinite",
     {{KIWIPETE, ""}, {"go infinite", "info depth 4"}, {"isready", "readyok"}, {"stop", "bestmove"},
      {"isready", "readyok"}, {"quit", ""}}},
    {"quit during go infinite", {{KIWIPETE, ""}, {"go infinite", "info depth 4"}, {"quit", ""}}},
    {"end of input during go infinite",
     {{KIWIPETE, ""}, {"go infinite", "info depth 4"}, {"<end>", "bestmove"}}},
    {"end of input while a finished search waits for stop",
     {{"position startpos", ""}, {"go infinite depth 2", "info depth 2"}, {"isready", "readyok"},
      {"<end>", "bestmove"}}},
    {"ponderhit then stop",
     {{KIWIPETE, ""}, {"go ponder wtime 100000 btime 100000", "info depth 3"}, {"ponderhit", ""},
      {"isready", "readyok"}, {"stop", "bestmove"}, {"quit", ""}}},
    {"stop at once, then a new search ended by end of input",
     {{"position startpos", ""}, {"go infinite", ""}, {"stop", "bestmove"}, {"go infinite", ""},
      {"<end>", "bestmove"}}},
};

class UciReader : public ::testing::TestWithParam<int> {};

TEST_P(UciReader, SessionsWithCommandsDuringASearch) {
  for (const Session& s : SESSIONS) {
    SCOPED_TRACE(s.name);
    EngineProcess e;
    ASSERT_TRUE(e.started());
    e.Send("setoption name Threads value " + std::to_string(GetParam()));
    e.Send("isready");
    ASSERT_NE(e.WaitFor("readyok", PROMPT), "");
    for (const Step& step : s.steps) {
      if (std::string(step.send) == "<end>")
        e.CloseInput();
      else if (*step.send)
        e.Send(step.send);
      if (*step.expect) {
        ASSERT_NE(e.WaitFor(step.expect, PROMPT), "") << "after " << step.send;
      }
    }
    EXPECT_EQ(e.WaitExit(PROMPT), 0);
  }
}

// Many short searches stopped at once, each with an isready behind its stop:
// the reader queues lines while the controlling thread starts and ends
// searches.
TEST_P(UciReader, GoStopIsreadyCycles) {
  EngineProcess e;
  e.Send("setoption name Threads value " + std::to_string(GetParam()));
  for (int i = 0; i < 100; i++) {
    e.Send(i % 2 ? "position startpos moves e2e4" : KIWIPETE);
    e.Send("go infinite");
    e.Send("stop");
    e.Send("isready");
    std::vector<std::string> seen;
    ASSERT_NE(e.WaitFor("readyok", PROMPT, &seen), "") << "cycle " << i;
    int moves = 0;
    for (const std::string& l : seen) moves += l.rfind("bestmove ", 0) == 0;
    ASSERT_EQ(moves, 1) << "cycle " << i;
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(PROMPT), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, UciReader, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param); });

}  // namespace
