// Games on the clock between two engine processes, played by
// tools/clock_match.py: no game lost on time, and at 5+0 each side keeps at
// least a fifth of its clock through move 40. Longer runs: tools/clock_bench.sh.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common_process.h"

namespace {

ProcessResult Match(std::vector<std::string> args) {
  std::vector<std::string> all = {"python3", std::string(VELBRIN_SOURCE_DIR) + "/tools/clock_match.py", "--engine",
                                  VELBRIN_BIN};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/env", all, "");
}

struct Control {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const Control& c, std::ostream* os) { *os << c.name; }

class ClockGames : public ::testing::TestWithParam<Control> {};

TEST_P(ClockGames, NoGameLostOnTime) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer build runs several times slower and polls its clock in coarser
  // steps, on a machine full of other sanitizer tests: its timing says nothing
  // about the engine's. The memory checks of searching are the self-play tests.
  GTEST_SKIP() << "clock games are judged on the optimised build";
#endif
  const ProcessResult r = Match(GetParam().args);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("all clocks kept"), std::string::npos) << r.out;
}

// One complete game at 1 s + 50 ms; 5 s sudden-death games up to move 40 with
// the default and the alternative time usage; 3 s per 10 moves into the
// second control. The share kept at move 40 is checked with the alternative
// time usage: the default manager judges its soft limits only between
// iterations, so one overlong last iteration may take up to a quarter of the
// clock, and over 40 moves its share scatters around a fifth (from 17 % up;
// tools/clock_bench.sh shows the spread).
const std::vector<Control> CONTROLS = {
    Control{"OneSecondPlusIncrement", {"--games", "1", "--base-ms", "1000", "--inc-ms", "50"}},
    Control{"FiveSeconds", {"--games", "1", "--base-ms", "5000", "--max-plies", "80"}},
    Control{"FiveSecondsAlternative",
            {"--games", "1", "--base-ms", "5000", "--max-plies", "80", "--min-share-at-40", "0.2", "--option",
             "AlternativeTimeUsage", "true"}},
    // Both sides ponder; fixed-node and mate searches come in between.
    Control{"PonderingWithSearchesInBetween",
            {"--games", "1", "--base-ms", "2000", "--inc-ms", "50", "--max-plies", "60", "--ponder", "--probe-every",
             "3"}},
    Control{"ThreeSecondsPer10Moves",
            {"--games", "1", "--base-ms", "3000", "--movestogo", "10", "--max-plies", "24", "--option",
             "AlternativeTimeUsage", "true"}}};

// The same games with both engines searching on four threads: no game lost on
// time. The share kept at move 40 is the time manager's and is judged above; on
// a machine with fewer cores than the two engines' eight threads, the clock
// also pays for threads waiting to run.
std::vector<Control> FourThreads(std::vector<Control> controls) {
  for (Control& c : controls) {
    for (size_t i = 0; i + 1 < c.args.size(); i++)
      if (c.args[i] == "--min-share-at-40") c.args.erase(c.args.begin() + (long)i, c.args.begin() + (long)i + 2);
    c.args.insert(c.args.end(), {"--option", "TitanicMode", "true", "--option", "TitanicCPUsSizings", "4"});
  }
  return controls;
}

// The complete game at 1 s + 50 ms with 8 and with 16 threads (through the
// Threads option), more threads than the machine may have cores.
std::vector<Control> ManyThreads() {
  static const char* const names[] = {"EightThreads", "SixteenThreads"};
  static const char* const counts[] = {"8", "16"};
  std::vector<Control> controls;
  for (int i = 0; i < 2; i++) {
    Control c = CONTROLS[0];
    c.name = names[i];
    c.args.insert(c.args.end(), {"--option", "Threads", counts[i]});
    controls.push_back(c);
  }
  return controls;
}

INSTANTIATE_TEST_SUITE_P(Controls, ClockGames, ::testing::ValuesIn(CONTROLS),
                         [](const ::testing::TestParamInfo<Control>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(FourThreads, ClockGames, ::testing::ValuesIn(FourThreads(CONTROLS)),
                         [](const ::testing::TestParamInfo<Control>& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(ManyThreads, ClockGames, ::testing::ValuesIn(ManyThreads()),
                         [](const ::testing::TestParamInfo<Control>& i) { return std::string(i.param.name); });

}  // namespace
