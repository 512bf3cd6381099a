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

// Settings: the time kept back from every clock (ms) and the choice of manager.
extern sint64 BUFFER_TIME;
extern bool USE_ALTERNATIVE_TIME;

// Time limits of the current search (microseconds from its start).
extern sint64 ABSOLUTE_TIME, DESIRED_TIME, EASY_TIME, ORDINARY_TIME, BATTLE_TIME, INCREMENT;
// Sudden death without increment on a clock under a second (set by both
// managers, false without a clock): each move's cost beyond its search comes
// off a clock that never grows again, so the plan keeps SHORT_CLOCK_RESERVE
// back and every iteration, the shallow ones too, is followed by the checks of
// the time limits.
extern bool SHORT_CLOCK;

// State of the alternative time manager: the ratio of the time left to the
// share of the time control, and its one-off extension of the search.
extern float time_factor;
extern bool INCREASED_DEPTH;
// The current time control as the first `go` of it saw it; it survives
// between `go` commands.
extern int moves_in_control;
extern sint64 total_white_time, total_black_time;
extern int old_mtg;

void TimeManager(sint64 TIME, sint64 INCREMENT, int mtg);
// ponder: the interface may think on the opponent's time (the Ponder option).
void TimeManagerAlternative(sint64 TOTAL_TIME, sint64 TIME, sint64 INCREMENT, int mtg, bool ponder);
