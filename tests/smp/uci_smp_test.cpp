// The parallel search through the real binary, with 4, 8 and 16 threads: long
// runs of stopped, pondered and instant searches, quit during a search, the
// commands between searches, node limits and mates.
#include <gtest/gtest.h>
#include <sched.h>

#include <regex>
#include <string>
#include <vector>

#include "pipe_process.h"
#include "search_fixture.h"

namespace {

constexpr double PROMPT = 10.0;

void FourThreads(EngineProcess& e) {
  e.Send("setoption name TitanicMode value true");
  e.Send("setoption name TitanicCPUsSizings value 4");
  e.Send("isready");
  ASSERT_NE(e.WaitFor("readyok", PROMPT), "");
}

// Four threads through the older options, more through Threads.
void UseThreads(EngineProcess& e, int threads) {
  if (threads == 4) return FourThreads(e);
  e.Send("setoption name Threads value " + std::to_string(threads));
  e.Send("isready");
  ASSERT_NE(e.WaitFor("readyok", PROMPT), "");
}

// The lines up to the next bestmove; "" as the last one on a time-out.
std::vector<std::string> UntilBestMove(EngineProcess& e) {
  std::vector<std::string> seen;
  if (e.WaitFor("bestmove", PROMPT, &seen) == "") seen.push_back("");
  return seen;
}

// A move, with or without the move expected in reply.
const std::regex BESTMOVE("bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder ([a-h][1-8][a-h][1-8][nbrq]?|NULL))?");

// The ways a short search ends: by stop, by ponderhit and then stop (a
// ponder search that became a timed one), and by a 1 ms move time. The
// command after go comes at once or 2 ms later, so that it meets the threads
// both while they start and while they search.
struct ShortSearch {
  const char* name;
  std::vector<const char*> commands;  // after the position; the second may come 2 ms late
};
const ShortSearch SHORT_SEARCHES[] = {
    {"go infinite, stop", {"go infinite", "stop"}},
    {"go ponder, ponderhit, stop", {"go ponder wtime 1000 btime 1000", "ponderhit", "stop"}},
    {"go movetime 1", {"go movetime 1"}},
};

class UciSmpThreads : public ::testing::TestWithParam<int> {};

// 1000 searches of each kind, each answered by exactly one bestmove: with
// four threads, and with 16 (more threads than cores, so that threads are
// often off their core when the search starts or stops).
TEST_P(UciSmpThreads, ThousandShortSearchesEachAnsweredOnce) {
  const char* const positions[] = {
      "startpos", "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "fen 3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22", "startpos moves e2e4 e7e5 g1f3"};
  for (const ShortSearch& kind : SHORT_SEARCHES) {
    EngineProcess e;
    ASSERT_TRUE(e.started());
    UseThreads(e, GetParam());
    for (int i = 0; i < 1000; i++) {
      e.Send(std::string("position ") + positions[i % 4]);
      for (size_t c = 0; c < kind.commands.size(); c++) {
        if (c == 1 && i % 2) usleep(2000);
        e.Send(kind.commands[c]);
      }
      const std::vector<std::string> seen = UntilBestMove(e);
      ASSERT_NE(seen.back(), "") << kind.name << ": search " << i << " gave no bestmove";
      ASSERT_TRUE(std::regex_match(seen.back(), BESTMOVE)) << kind.name << ": " << seen.back();
    }
    // Nothing follows the last answer but the reply to isready.
    e.Send("isready");
    EXPECT_EQ(e.WaitFor("", PROMPT), "readyok") << kind.name;
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(PROMPT), 0) << kind.name;
  }
}

TEST(UciSmp, QuitDuringASearchEndsAtOnce) {
  EngineProcess e;
  FourThreads(e);
  e.Send("position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10");
  e.Send("go infinite");
  ASSERT_NE(e.WaitFor("info depth 12", 60), "");
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(2.0), 0);
}

// New games, hash sizes, the thread count and the parallel search itself
// changed between searches: every search still ends with a move.
TEST(UciSmp, SettingsBetweenSearches) {
  EngineProcess e;
  FourThreads(e);
  const char* const between[] = {"ucinewgame",
                                 "setoption name Hash value 8",
                                 "setoption name TitanicMode value false",
                                 "setoption name TitanicMode value true",
                                 "setoption name TitanicCPUsSizings value 2",
                                 "setoption name Hash value 64",
                                 "setoption name TitanicCPUsSizings value 4",
                                 "setoption name Threads value 16",
                                 "setoption name Threads value 1",
                                 "setoption name TitanicMode value true",
                                 "setoption name Threads value 8",
                                 "setoption name TitanicCPUsSizings value 64",
                                 "ucinewgame"};
  for (const char* command : between) {
    e.Send(command);
    e.Send("position startpos moves d2d4 d7d5 c2c4");
    e.Send("go depth 10");
    const std::vector<std::string> seen = UntilBestMove(e);
    ASSERT_NE(seen.back(), "") << "after " << command;
    EXPECT_TRUE(std::regex_match(seen.back(), BESTMOVE)) << seen.back();
    EXPECT_NE(seen.back(), "bestmove NULL");
  }
}

// Mates in 1 to 3 keep their distance with four threads.
TEST(UciSmp, MatesKeepTheirDistance) {
  EngineProcess e;
  FourThreads(e);
  static const std::regex score("score (cp -?\\d+|mate -?\\d+)");
  for (const MateCase& c : MATE_CASES) {
    e.Send("ucinewgame");
    e.Send(std::string("position fen ") + c.fen);
    e.Send("go depth 12");  // deep enough for the threads to split
    const std::vector<std::string> seen = UntilBestMove(e);
    ASSERT_NE(seen.back(), "") << c.fen;
    std::string last;
    for (const std::string& l : seen) {
      std::smatch m;
      if (std::regex_search(l, m, score)) last = m[1].str();
    }
    EXPECT_EQ(last, c.score) << c.fen;
    if (*c.best) {
      EXPECT_EQ(seen.back().substr(9, 4), c.best) << c.fen;
    }
  }
}

// `go nodes` with all threads on one core: the controlling thread, which
// alone ends the search at its checks, runs a share of the time, and the
// workers must not run far past the limit meanwhile.
TEST_P(UciSmpThreads, NodeLimitHoldsWhenTheControllingThreadWaitsForTheCore) {
  cpu_set_t all, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) first++;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EngineProcess e;  // inherits the one core
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  const int threads = GetParam();
  UseThreads(e, threads);
  static const std::regex nodes(" nodes (\\d+)");
  for (long long limit : {30000LL, 120000LL}) {
    for (int i = 0; i < 8; i++) {
      e.Send("position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4");
      e.Send("go nodes " + std::to_string(limit));
      // All threads on a core under a sanitizer, beside other tests: slow.
      std::vector<std::string> seen;
      ASSERT_NE(e.WaitFor("bestmove", 6 * PROMPT, &seen), "") << limit;
      long long searched = -1;
      for (const std::string& l : seen) {
        std::smatch m;
        if (l.rfind("info multipv 1 ", 0) == 0 && std::regex_search(l, m, nodes)) searched = std::stoll(m[1]);
      }
      EXPECT_GE(searched, limit);
      // The controlling thread's check interval and one check interval of
      // each worker.
      EXPECT_LE(searched, limit + 12288 + (threads - 4) * 1024) << "search " << i;
    }
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(PROMPT), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, UciSmpThreads, ::testing::Values(4, 8, 16),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param); });

}  // namespace
