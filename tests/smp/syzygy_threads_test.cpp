// The Syzygy WDL probe from four threads at once, in process and through
// four search threads of the real binary: the answers are those found
// alone, and the thread sanitizer sees no race.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine_setup.h"
#include "engine_syzygy.h"
#include "pipe_process.h"
#include "tablebase/Syzygy.h"

namespace {

const char* const FENS[] = {
    "8/8/8/8/8/3k4/8/3KQ3 w - - 0 1",   "8/R7/1k6/8/8/8/8/7K b - - 0 1",     "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "8/8/3k4/3r4/8/8/3R4/3K4 w - - 0 1", "8/8/8/4k3/8/8/1p6/1B2K3 b - - 0 1", "8/1r6/8/4R3/6K1/1B6/8/5k2 w - - 0 1",
    "8/8/8/3k4/8/8/4PR2/4K3 b - - 0 1",  "8/2k5/8/8/3N4/8/2p5/K7 w - - 0 1",
};

TEST(SyzygyThreads, FourThreadsProbeAtOnce) {
  if (!HaveSyzygy()) GTEST_SKIP() << "no Syzygy test tables in " << SyzygyDir();
  EngineTablesOnce();
  snprintf(SYZYGY.path, sizeof SYZYGY.path, "%s", SyzygyDir().c_str());
  LoadSyzygy([](const char*) {});
  ASSERT_GE(SYZYGY.men, 4);
  std::vector<int> alone;
  for (const char* fen : FENS) {
    TestPosition t;
    t.SetFen(fen);
    int score = 1;
    ASSERT_TRUE(SyzygyProbeAt(t.get(), &score)) << fen;
    alone.push_back(score);
  }
  // Positions are set up here (setting one up is no thread's own work);
  // each thread probes its own records.
  std::vector<std::vector<TestPosition>> records(4);
  for (auto& r : records)
    for (const char* fen : FENS) r.emplace_back().SetFen(fen);
  int wrong[4] = {0, 0, 0, 0};
  std::vector<std::thread> threads;
  for (int f = 0; f < 4; f++)
    threads.emplace_back([&, f] {
      for (int round = 0; round < 500; round++)
        for (size_t i = 0; i < alone.size(); i++) {
          const size_t j = (i + f) % alone.size();
          int score = 1;
          if (!SyzygyProbeAt(records[f][j].get(), &score) || score != alone[j]) wrong[f]++;
        }
    });
  for (std::thread& t : threads) t.join();
  for (int f = 0; f < 4; f++) EXPECT_EQ(wrong[f], 0) << "thread " << f;
  SYZYGY.path[0] = 0;
  LoadSyzygy([](const char*) {});
}

TEST(SyzygyThreads, FourSearchThreadsProbeAndCountTbhits) {
  if (!HaveSyzygy()) GTEST_SKIP() << "no Syzygy test tables in " << SyzygyDir();
  EngineProcess e;
  e.Send("uci");
  e.WaitFor("uciok", 10);
  e.Send("setoption name TitanicMode value true");
  e.Send("setoption name TitanicCPUsSizings value 4");
  e.Send("setoption name SyzygyPath value " + SyzygyDir());
  e.Send("position fen 8/5pk1/8/8/3R4/6P1/r5K1/8 w - - 0 1");
  e.Send("go depth 14");
  std::vector<std::string> lines;
  ASSERT_NE(e.WaitFor("bestmove", 300, &lines), "");
  long long tbhits = 0;
  for (const std::string& l : lines) {
    const size_t at = l.find(" tbhits ");
    if (at != std::string::npos) tbhits = std::max(tbhits, std::stoll(l.substr(at + 8)));
  }
  EXPECT_GT(tbhits, 0);
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(30), 0);
}

}  // namespace
