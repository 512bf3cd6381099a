// The Syzygy WDL probe from several threads at once, in process and through
// four search threads of the real binary: the answers are those found
// alone, and the thread sanitizer sees no race. The library sets a table up
// at its first probe without a lock, so loading sets every table up first.
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <fstream>
#include <set>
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

// The files of the WDL tables this process has mapped.
std::set<std::string> MappedWdlFiles() {
  std::set<std::string> files;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t at = line.find('/');
    if (at != std::string::npos && line.size() > 5 && line.compare(line.size() - 5, 5, ".rtbw") == 0)
      files.insert(line.substr(at));
  }
  return files;
}

void Load(const std::string& path) {
  snprintf(SYZYGY.path, sizeof SYZYGY.path, "%s", path.c_str());
  LoadSyzygy([](const char*) {});
}

// Loading sets every WDL table up on its own thread, so that no search
// thread is ever the first to probe one; unloading releases them.
TEST(SyzygyThreads, LoadingSetsUpEveryWdlTable) {
  if (!HaveSyzygy()) GTEST_SKIP() << "no Syzygy test tables in " << SyzygyDir();
  Load(SyzygyDir());
  std::set<std::string> files;
  if (DIR* d = opendir(SyzygyDir().c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      char real[PATH_MAX];
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".rtbw") == 0 &&
          realpath((SyzygyDir() + "/" + name).c_str(), real))
        files.insert(real);
    }
    closedir(d);
  }
  ASSERT_EQ((int)files.size(), SYZYGY.wdl);
  const std::set<std::string> mapped = MappedWdlFiles();
  for (const std::string& f : files) EXPECT_TRUE(mapped.count(f)) << f << " not set up at loading";
  EXPECT_FALSE(SYZYGY.oneAtATime);
  // Unloading lets them go, and loading again sets them up again.
  Load("");
  EXPECT_TRUE(MappedWdlFiles().empty());
  Load(SyzygyDir());
  EXPECT_EQ(MappedWdlFiles().size(), files.size());
  Load("");
  EXPECT_TRUE(MappedWdlFiles().empty());
}

// Eight threads probe at once straight after loading, before any probe
// alone; then the answers are checked against those found alone.
TEST(SyzygyThreads, EightThreadsProbeAtOnceAfterLoading) {
  if (!HaveSyzygy()) GTEST_SKIP() << "no Syzygy test tables in " << SyzygyDir();
  EngineTablesOnce();
  constexpr int THREADS = 8;
  constexpr size_t N = std::size(FENS);
  // Positions are set up here (setting one up is no thread's own work);
  // each thread probes its own records.
  std::vector<std::vector<TestPosition>> records(THREADS);
  for (auto& r : records)
    for (const char* fen : FENS) r.emplace_back().SetFen(fen);
  for (int load = 0; load < 3; load++) {
    Load(SyzygyDir());
    ASSERT_GE(SYZYGY.men, 4);
    std::vector<std::vector<int>> found(THREADS, std::vector<int>(N, 1));
    std::vector<std::thread> threads;
    for (int f = 0; f < THREADS; f++)
      threads.emplace_back([&, f] {
        for (int round = 0; round < 200; round++)
          for (size_t i = 0; i < N; i++) {
            const size_t j = (i + f) % N;
            int score = 1;
            if (!SyzygyProbeAt(records[f][j].get(), &score)) score = 12345;
            if (round == 0)
              found[f][j] = score;
            else if (score != found[f][j])
              found[f][j] = 54321;
          }
      });
    for (std::thread& t : threads) t.join();
    for (size_t j = 0; j < N; j++) {
      TestPosition t;
      t.SetFen(FENS[j]);
      int alone = 1;
      ASSERT_TRUE(SyzygyProbeAt(t.get(), &alone)) << FENS[j];
      for (int f = 0; f < THREADS; f++) EXPECT_EQ(found[f][j], alone) << FENS[j] << " thread " << f;
    }
  }
  Load("");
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
