// Time allocation of both time managers through the `go` parser, the
// bookkeeping of a time control across `go` commands, the stop checks and
// the ponder hit.
#include <gtest/gtest.h>

#include <string>

#include "search/search_control.h"
#include "base/settings.h"
#include "uci/go_command.h"
#include "search/stop_check.h"
#include "time/time_manager.h"
#include "base/clock.h"
#include "search/report.h"
#include "hash/Zobrist.h"
#include "search_fixture.h"

namespace {

constexpr sint64 NONE = NO_TIME_LIMIT;

class TimeControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartEngineTables(); }
  void SetUp() override {
    SETTINGS.alternative_time = false;
    SETTINGS.ponder = false;
    SETTINGS.buffer_time = 0;
    CONTROL.time_control.old_mtg = 0;
    NEW_GAME = true;
  }
  void TearDown() override { SetUp(); }

  // Runs the `go` line for the side to move of `fen`; returns what it printed.
  std::string Go(const std::string& line, const char* fen = "4k3/8/8/8/8/8/8/4K3 w - - 0 1") {
    pos.Set(fen);
    std::string text = line;
    testing::internal::CaptureStdout();
    InitSearch(pos.get(), text.data());
    return testing::internal::GetCapturedStdout();
  }
  OwnedPosition pos;
};

struct Limits {
  sint64 absolute, desired, easy, ordinary;
  bool analysing;
};

void ExpectLimits(const Limits& l) {
  EXPECT_EQ(CONTROL.time.absolute, l.absolute);
  EXPECT_EQ(CONTROL.time.desired, l.desired);
  EXPECT_EQ(CONTROL.time.easy, l.easy);
  EXPECT_EQ(CONTROL.time.ordinary, l.ordinary);
  EXPECT_EQ(CONTROL.time.battle, l.desired);
  EXPECT_EQ(CONTROL.root.analysing, l.analysing);
}

TEST_F(TimeControlTest, DefaultManager) {
  struct Case {
    const char* go;
    const char* fen;  // nullptr: White to move
    sint64 bufferMs;
    Limits want;
  };
  const char* blackToMove = "4k3/8/8/8/8/8/8/4K3 b - - 0 1";
  const Case cases[] = {
      // Sudden death, one minute: a quarter of the clock is the hard limit.
      {"go wtime 60000 btime 60000", nullptr, 0, {14990000, 1362727, 340681, 1022045, false}},
      {"go wtime 1000 btime 60000", blackToMove, 0, {14990000, 1362727, 340681, 1022045, false}},
      // The buffer comes off the clock first.
      {"go wtime 60100 btime 60100", nullptr, 100, {14990000, 1362727, 340681, 1022045, false}},
      // The last move of the control keeps a reserve of one second.
      {"go wtime 10000 btime 10000 movestogo 1", nullptr, 0, {9000000, 9000000, 2250000, 6750000, false}},
      // At most 25 moves count.
      {"go wtime 60000 btime 60000 movestogo 40", nullptr, 0, {14463917, 2400000, 600000, 1800000, false}},
      {"go wtime 1000 btime 1000 winc 50 binc 50", nullptr, 0, {240000, 71818, 17954, 53863, false}},
      // Sudden death under a second: the hard limit shrinks with the square
      // of the clock less 2 ms, down to a 64th of it, below the smallest
      // limit of 1 ms; with 2 ms or less the first move found is played;
      // with an increment the limits stay.
      {"go wtime 200 btime 200", nullptr, 0, {9801, 3636, 909, 2727, false}},
      {"go wtime 200 btime 200 winc 1 binc 1", nullptr, 0, {40000, 4636, 1159, 3477, false}},
      {"go wtime 3 btime 3", nullptr, 0, {15, 15, 3, 11, false}},
      {"go wtime 31 btime 31", nullptr, 0, {453, 453, 113, 339, false}},
      {"go wtime 2 btime 2", nullptr, 0, {0, 0, 0, 0, false}},
      {"go wtime 3 btime 3 winc 10 binc 10", nullptr, 0, {1000, 1000, 250, 750, false}},
      // The plan never reaches into the reserve: half the clock, at most 5 ms;
      // an empty or negative clock leaves none (the first move found is played).
      {"go wtime 1 btime 1 winc 10 binc 10", nullptr, 0, {500, 500, 125, 375, false}},
      {"go wtime 20 btime 20 movestogo 1", nullptr, 0, {15000, 15000, 3750, 11250, false}},
      {"go wtime -500 btime -500", nullptr, 0, {0, 0, 0, 0, false}},
      {"go wtime 50 btime 50", nullptr, 100, {0, 0, 0, 0, false}},
      // Without a clock only movetime and depth limit the search.
      {"go movetime 1500", nullptr, 0, {1500000, NONE, NONE, NONE, true}},
      {"go movetime 1500", nullptr, 100, {1500000, NONE, NONE, NONE, true}},
      {"go movetime 0", nullptr, 0, {1000, NONE, NONE, NONE, true}},
      {"go infinite", nullptr, 100, {NONE, NONE, NONE, NONE, true}},
      {"go wtime 60000 movestogo 10", blackToMove, 0, {NONE, NONE, NONE, NONE, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.go) + " buffer " + std::to_string(c.bufferMs));
    SETTINGS.buffer_time = c.bufferMs;
    Go(c.go, c.fen ? c.fen : "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    ExpectLimits(c.want);
  }
}

// Which clocks count as short: sudden death without increment under a second,
// after the buffer, with either manager; no clock is never short.
TEST_F(TimeControlTest, ShortClock) {
  struct Case {
    const char* go;
    sint64 bufferMs;
    bool alternative, shortClock;
  };
  const Case cases[] = {
      {"go wtime 999 btime 999", 0, false, true},
      {"go wtime 999 btime 999", 0, true, true},
      {"go wtime 0 btime 0", 0, false, true},
      {"go wtime 1000 btime 1000", 0, false, false},
      {"go wtime 1000 btime 1000", 0, true, false},
      {"go wtime 1100 btime 1100", 200, false, true},
      {"go wtime 500 btime 60000", 0, false, true},
      {"go wtime 60000 btime 500", 0, false, false},
      {"go wtime 500 btime 500 winc 1 binc 1", 0, false, false},
      {"go wtime 500 btime 500 movestogo 5", 0, true, false},
      {"go movetime 10", 0, false, false},
      {"go infinite", 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.go) + (c.alternative ? " alternative" : ""));
    SETTINGS.buffer_time = c.bufferMs;
    SETTINGS.alternative_time = c.alternative;
    NEW_GAME = true;
    Go(c.go);
    EXPECT_EQ(CONTROL.time.short_clock, c.shortClock);
  }
}

// The clock is read every (CONTROL.node_check_mask + 1) White moves of thread 0: 4096
// with a long or no limit, down to 8 when the hard limit is a few ms away.
TEST_F(TimeControlTest, CheckIntervalFollowsTheHardLimit) {
  struct Case {
    const char* go;
    uint64 mask;
  };
  const Case cases[] = {
      {"go wtime 60000 btime 60000", 4095},  {"go infinite", 4095},
      {"go depth 5", 4095},                  {"go movetime 1500", 1023},
      {"go wtime 1000 btime 1000 winc 50 binc 50", 127},
      {"go wtime 40 btime 40", 7},           {"go wtime 0 btime 0", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    Go(c.go);
    EXPECT_EQ(CONTROL.node_check_mask, c.mask);
  }
  // A ponder hit starts the hard limit anew, and the interval with it.
  Go("go ponder wtime 60000 btime 60000");
  CONTROL.time.absolute = 20000;
  ponderhit();
  EXPECT_EQ(CONTROL.node_check_mask, 15u);
  Go("go depth 5");
}

// Without a ponder move in the hash the bestmove line searches one, but a
// timed search that has reached its hard limit has no time left for that.
TEST_F(TimeControlTest, PonderMoveSearchOnlyWithinTheClock) {
  struct Case {
    const char* go;
    bool pastHardLimit;
    bool ponder;
  };
  const Case cases[] = {
      {"go wtime 60000 btime 60000", false, true},
      {"go wtime 60000 btime 60000", true, false},
      {"go infinite", true, true},
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  CONTROL.poll_input = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.go) + (c.pastHardLimit ? " past the hard limit" : ""));
    HashClear();
    Go(c.go, start);
    CONTROL.stop = false;
    CONTROL.root.best_move = MoveOf(pos.get(), "e2e4");
    CONTROL.root.start_clock = GetClock() - (c.pastHardLimit ? (uint64)CONTROL.time.absolute + 1000 : 0);
    char line[BESTMOVE_TEXT_SIZE];
    const std::string text = BestMoveText(pos.get(), line);
    if (c.ponder) {
      EXPECT_EQ(text.rfind("bestmove e2e4 ponder ", 0), 0u) << text;
    } else {
      EXPECT_EQ(text, "bestmove e2e4\n");
    }
  }
  CONTROL.poll_input = true;
  CONTROL.go.infinite = false;
  CONTROL.root.best_move = 0;
}

TEST_F(TimeControlTest, AlternativeManagerWithoutMovesToGo) {
  SETTINGS.alternative_time = true;
  struct Case {
    const char* go;
    bool newGame, ponder;
    Limits want;
  };
  const Case cases[] = {
      // One minute: budget 59.5 s; a fiftieth as the target, a fifth as the limit.
      {"go wtime 60000 btime 60000", true, false, {11900000, 1190000, 297500, 892500, false}},
      {"go wtime 60000 btime 60000", true, true, {11900000, 1352272, 338068, 1014204, false}},
      // Far behind the budget of the control: the hard limit shrinks.
      {"go wtime 8000 btime 8000", false, false, {750000, 150000, 37500, 112500, false}},
      {"go wtime 15000 btime 15000", false, false, {2120168, 290000, 72500, 217500, false}},
      // Less than a second or two left.
      {"go wtime 500 btime 500", true, false, {10000, 5000, 1250, 3750, false}},
      // Not beyond the clock less its reserve; in sudden death at most a
      // 64th of a short clock, and under a second the square rule.
      {"go wtime 150 btime 150", true, false, {5476, 5000, 1250, 3750, false}},
      {"go wtime 8 btime 8 winc 1 binc 1", true, false, {4000, 4000, 1000, 3000, false}},
      {"go wtime 8 btime 8", true, false, {93, 93, 23, 69, false}},
      {"go wtime 800 btime 800", true, false, {36000, 9000, 2250, 6750, false}},
      {"go wtime 1500 btime 1500", true, false, {135000, 27000, 6750, 20250, false}},
      // An increment at least a twentieth of the clock.
      {"go wtime 4000 btime 4000 winc 500 binc 500", true, false, {1800000, 620000, 155000, 465000, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    if (c.newGame) NEW_GAME = true;
    SETTINGS.ponder = c.ponder;
    Go(c.go);
    ExpectLimits(c.want);
    NEW_GAME = false;  // what the search does with it
    // A reference clock of one minute for the cases after it.
    if (c.newGame) {
      NEW_GAME = true;
      Go("go wtime 60000 btime 60000");
      NEW_GAME = false;
    }
  }
}

// One time control of 40 moves followed over several `go` commands.
TEST_F(TimeControlTest, AlternativeManagerFollowsTheTimeControl) {
  SETTINGS.alternative_time = true;
  Go("go wtime 60000 btime 60000 movestogo 40");
  NEW_GAME = false;
  EXPECT_EQ(CONTROL.time_control.moves, 40);
  EXPECT_EQ(CONTROL.time_control.white_total, 59500000);
  EXPECT_EQ(CONTROL.time_control.old_mtg, 40);
  // On schedule: the share of the moves left.
  EXPECT_FLOAT_EQ(CONTROL.time.factor, 1.0f);
  ExpectLimits({8925000, 1487500, 371875, 1115625, false});

  // Behind schedule: a plain share, the hard limit six times the target.
  Go("go wtime 30000 btime 30000 movestogo 20");
  EXPECT_EQ(CONTROL.time_control.moves, 40) << "fewer moves to go: the same control";
  EXPECT_NEAR(CONTROL.time.factor, 0.991597, 1e-5);
  ExpectLimits({8850000, 1475000, 368750, 1106250, false});

  // Ahead of schedule: the target grows with the square of the ratio.
  Go("go wtime 40000 btime 40000 movestogo 20");
  EXPECT_NEAR(CONTROL.time.factor, 1.327731, 1e-5);
  EXPECT_NEAR(CONTROL.time.desired, 3481667, 1);
  EXPECT_EQ(CONTROL.time.absolute, 37704545);

  // More moves to go than before: a new control starts from this clock.
  Go("go wtime 50000 btime 70000 movestogo 40");
  EXPECT_EQ(CONTROL.time_control.moves, 40);
  EXPECT_EQ(CONTROL.time_control.white_total, 49500000);
  EXPECT_EQ(CONTROL.time_control.black_total, 69500000);
  EXPECT_FLOAT_EQ(CONTROL.time.factor, 1.0f);
}

// An analysis leaves no budget for the clock; the next timed `go` starts a
// control even when the game is not new.
TEST_F(TimeControlTest, TimedGoAfterAnAnalysisStartsAControl) {
  SETTINGS.alternative_time = true;
  Go("go infinite");
  NEW_GAME = false;
  Go("go wtime 60000 btime 60000");
  EXPECT_EQ(CONTROL.time_control.white_total, 59500000);
  EXPECT_EQ(CONTROL.time.absolute, 11900000) << "the hard limit of a clock on the budget of its control";
}

TEST_F(TimeControlTest, GoLineWords) {
  struct Case {
    const char* go;
    const char* printed;  // a part of what InitSearch printed, or "" for nothing
    int depth;
    sint64 absolute;
    bool infinite, ponder, analysing;
  };
  const Case cases[] = {
      {"go depth 0", "", 1, NONE, false, false, true},
      {"go depth 7 ponder", "", 7, NONE, false, true, true},
      // A keyword without its number at the end of the line, or before the
      // next keyword, is refused; the other limits stay.
      {"go depth", "info string go depth without a value ignored\n", 255, NONE, false, false, true},
      {"go movetime infinite", "info string go movetime without a value ignored\n", 255, NONE, true, false, true},
      {"go wtime 60000 btime 60000 winc", "info string go winc without a value ignored\n", 255, 14990000, false,
       false, false},
      {"go wtime", "info string go wtime without a value ignored\n", 255, NONE, false, false, true},
      // A value that is no number reads as 0.
      {"go wtime x btime 60000", "", 255, 0, false, false, false},
      {"go   depth   3  ", "", 3, NONE, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    const std::string out = Go(c.go);
    if (*c.printed) {
      EXPECT_EQ(out, c.printed);
    } else {
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(CONTROL.go.depth, c.depth);
    EXPECT_EQ(CONTROL.time.absolute, c.absolute);
    EXPECT_EQ(CONTROL.go.infinite, c.infinite);
    EXPECT_EQ(CONTROL.go.ponder, c.ponder);
    EXPECT_EQ(CONTROL.root.analysing, c.analysing);
  }
}

TEST_F(TimeControlTest, SearchMovesList) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  std::string out = Go("go searchmoves e2e4 d2d4 depth 3", start);
  EXPECT_TRUE(CONTROL.go.search_moves_word);
  EXPECT_EQ(CONTROL.go.depth, 3) << "a keyword after the moves still counts";
  EXPECT_EQ(CONTROL.go.search_moves[0], MoveOf(pos.get(), "e2e4"));
  EXPECT_EQ(CONTROL.go.search_moves[1], MoveOf(pos.get(), "d2d4"));
  EXPECT_EQ(CONTROL.go.search_moves[2], 0u);

  out = Go("go infinite searchmoves e1g1 e7e8q zz", "k7/4P3/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(CONTROL.go.search_moves[0], MoveOf(pos.get(), "e1g1"));
  EXPECT_EQ(CONTROL.go.search_moves[0] & 0x7000, FlagCastling);
  EXPECT_EQ(CONTROL.go.search_moves[1] & 0x7000, FlagPromQ);
  EXPECT_EQ(CONTROL.go.search_moves[2], 0u);
  EXPECT_EQ(out, "info string searchmoves: zz is no move\n");

  Go("go searchmoves");
  EXPECT_TRUE(CONTROL.go.search_moves_word);
  EXPECT_EQ(CONTROL.go.search_moves[0], 0u);
  Go("go depth 2");
  EXPECT_FALSE(CONTROL.go.search_moves_word);
}

TEST_F(TimeControlTest, PonderhitCountsTheHardLimitFromTheHit) {
  Go("go ponder wtime 60000 btime 60000");
  CONTROL.time.absolute = 5000000;
  CONTROL.root.start_clock = GetClock() - 3000000;  // three seconds of pondering
  ponderhit();
  EXPECT_TRUE(CONTROL.go.ponder_hit);
  EXPECT_FALSE(CONTROL.go.ponder);
  EXPECT_TRUE(CONTROL.new_ponderhit);
  EXPECT_GE(CONTROL.time.absolute, 8000000);
  EXPECT_LT(CONTROL.time.absolute, 9000000);
  const sint64 moved = CONTROL.time.absolute;
  ponderhit();  // no longer pondering: nothing moves
  EXPECT_EQ(CONTROL.time.absolute, moved);
}

// The stop checks, one call each: which limits apply when, and in what order.
TEST_F(TimeControlTest, CheckDoneSteps) {
  struct Case {
    const char* name;
    int d;
    double elapsed;  // seconds since the search start
    bool ponder, infinite, newPonderhit;
    bool easy, bad, battle;
    bool alternative;
    float factor;
    bool halts;
    bool noMoveYet = false;   // the root has not found a move so far
    bool shortClock = false;  // sudden death under a second
  };
  // Limits: easy 10 s, ordinary 20 s, battle 30 s, hard 40 s; depth limit 9.
  const Case cases[] = {
      {"the depth limit, even while pondering", 9, 0, true, false, false, false, false, false, false, 1, true},
      {"hard limit at a node-count call", 0, 41, false, false, false, false, false, false, false, 1, true},
      {"hard limit after a deep iteration", 8, 41, false, false, false, false, false, false, false, 1, true},
      {"no time check after a shallow iteration", 7, 41, false, false, false, false, false, false, false, 1, false},
      {"no time check while pondering", 0, 41, true, false, false, false, false, false, false, 1, false},
      {"no time check in an infinite search", 8, 41, false, true, false, false, false, false, false, 1, false},
      {"node-count calls ignore the soft limits", 0, 31, false, false, false, false, false, false, false, 1, false},
      {"except right after a ponder hit", 0, 31, false, false, true, false, false, false, false, 1, true},
      {"battle time", 8, 31, false, false, false, false, false, true, false, 1, true},
      {"a bad move may use up to the hard limit", 8, 31, false, false, false, false, true, false, false, 1, false},
      {"ordinary time", 8, 21, false, false, false, false, false, false, false, 1, true},
      {"a battle goes beyond the ordinary time", 8, 21, false, false, false, false, false, true, false, 1, false},
      {"easy time", 8, 11, false, false, false, true, false, false, false, 1, true},
      {"the easy time needs an easy move", 8, 11, false, false, false, false, false, false, false, 1, false},
      {"alternative: ahead of the control once more", 8, 31, false, false, false, false, false, false, true, 1.1f,
       false},
      {"alternative: on schedule", 8, 31, false, false, false, false, false, false, true, 1.05f, true},
      {"alternative: the hard limit stays", 8, 41, false, false, false, false, false, false, true, 1.1f, true},
      // The clock waits for a move to play; the depth limit does not.
      {"no halt on time before a move is found", 0, 41, false, false, false, false, false, false, false, 1, false,
       true},
      {"the depth limit without a move", 9, 0, false, false, false, false, false, false, false, 1, true, true},
      // A short clock looks at the time after the shallow iterations too, but
      // still keeps to the soft limit that applies.
      {"short clock: hard limit after a shallow iteration", 1, 41, false, false, false, false, false, false, false, 1,
       true, false, true},
      {"short clock: ordinary time after a shallow iteration", 3, 21, false, false, false, false, false, false, false,
       1, true, false, true},
      {"short clock: a bad move still goes on", 3, 31, false, false, false, false, true, false, false, 1, false, false,
       true},
      {"short clock: no time check while pondering", 3, 41, true, false, false, false, false, false, false, 1, false,
       false, true},
  };
  OwnedPosition p;
  CONTROL.poll_input = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CONTROL.go.depth = 9;
    typeTimePlan& t = CONTROL.time;
    t.easy = 10000000, t.ordinary = 20000000, t.battle = 30000000, t.absolute = 40000000;
    CONTROL.go.ponder = c.ponder, CONTROL.go.infinite = c.infinite, CONTROL.new_ponderhit = c.newPonderhit;
    CONTROL.root.easy_move = c.easy, CONTROL.root.bad_move = c.bad, CONTROL.root.battle_move = c.battle;
    SETTINGS.alternative_time = c.alternative;
    CONTROL.time.short_clock = c.shortClock;
    CONTROL.time.factor = c.factor;
    CONTROL.time.increased_depth = false;
    CONTROL.root.best_move = c.noMoveYet ? 0 : MakeMoveWord(E2, E4);
    CONTROL.stop = CONTROL.halt_pending = false;
    CONTROL.last_message = (sint64)(c.elapsed * 1000000);  // no statistics line here
    CONTROL.root.start_clock = GetClock() - (uint64)(c.elapsed * 1000000);
    CONTROL.jump_is_set = true;
    bool halted = false;
    try {
      CheckDone(p.get(), c.d);
    } catch (const SearchHalted&) {
      halted = true;
    }
    EXPECT_EQ(halted, c.halts);
    EXPECT_EQ(CONTROL.stop, c.halts);
    if (c.newPonderhit) {
      EXPECT_FALSE(CONTROL.new_ponderhit);
    }
    if (c.alternative && !c.halts) {
      // The extension is granted once per search.
      EXPECT_TRUE(CONTROL.time.increased_depth);
      EXPECT_THROW(CheckDone(p.get(), c.d), SearchHalted);
    }
    CONTROL.jump_is_set = false;
  }
  CONTROL.poll_input = true;
  CONTROL.stop = false;
  CONTROL.time.short_clock = false;
}

TEST_F(TimeControlTest, StatisticsLineOnceASecond) {
  OwnedPosition p;
  SetReportPosition(p.get());
  CONTROL.poll_input = false;
  CONTROL.go.depth = 255;
  CONTROL.go.infinite = true;
  CONTROL.jump_is_set = true;
  CONTROL.root.start_clock = GetClock() - 1500000;
  CONTROL.last_message = 0;
  testing::internal::CaptureStdout();
  CheckDone(p.get(), 0);
  CheckDone(p.get(), 0);  // less than a second after the first line
  const std::string out = testing::internal::GetCapturedStdout();
  CONTROL.jump_is_set = false;
  CONTROL.poll_input = true;
  SetReportPosition(nullptr);
  EXPECT_EQ(out.rfind("info time 1", 0), 0u) << out;
  EXPECT_EQ(out.find("info time", 1), std::string::npos) << out;
  EXPECT_NE(out.find(" cpuload "), std::string::npos);
  EXPECT_GE(CONTROL.last_message, 1500000);
}

}  // namespace
