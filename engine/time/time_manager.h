// The two time managers: how long a search may take, from the clock, the
// increment and the moves to go, and the bookkeeping of the time control.
#pragma once
#include "bits.h"

constexpr sint64 NO_TIME_LIMIT = 0x07ffffffffffffffLL;
// Time kept back from the clock for what a move costs after its hard limit
// (the report, the bestmove, the way to the GUI), at most half the clock.
constexpr sint64 CLOCK_RESERVE = 5000;

// The fixed reserve of a short clock: what a move costs outside its own search
// (the go line on its way from the GUI, the bestmove on its way back, and the
// waits for a core on a busy machine).
constexpr sint64 SHORT_CLOCK_RESERVE = 2000;

// The time limits of one search (microseconds from its start), as a time
// manager plans them from the clock; without a clock there are none.
struct typeTimePlan {
  sint64 absolute = NO_TIME_LIMIT, desired = NO_TIME_LIMIT;
  sint64 easy = NO_TIME_LIMIT, ordinary = NO_TIME_LIMIT, battle = NO_TIME_LIMIT;
  sint64 increment = 0;
  // Sudden death without increment on a clock under a second (set by both
  // managers, false without a clock): each move's cost beyond its search
  // comes off a clock that never grows again, so the plan keeps
  // SHORT_CLOCK_RESERVE back and every iteration, the shallow ones too, is
  // followed by the checks of the time limits.
  bool short_clock = false;
  // The alternative manager: the ratio of the time left to the share of the
  // time control, and its one-off extension of the search.
  float factor = 1.0f;
  bool increased_depth = false;
};

// The current time control as the first `go` of it saw it; it survives
// between `go` commands (the alternative manager reads it).
struct typeTimeControl {
  int moves = 0;
  sint64 white_total = 0, black_total = 0;
  int old_mtg = 0;
};

void TimeManager(typeTimePlan& plan, sint64 TIME, sint64 INCREMENT, int mtg);
// ponder: the interface may think on the opponent's time (the Ponder option).
void TimeManagerAlternative(typeTimePlan& plan, typeTimeControl& control, sint64 TOTAL_TIME, sint64 TIME,
                            sint64 INCREMENT, int mtg, bool ponder);
