#include "time/stop_check.h"

#include "search/root_state.h"
#include "smp/SMP.h"
#include "time/go_command.h"
#include "time/time_manager.h"
#include "uci/input.h"
#include "uci/report.h"
#include "base/clock.h"

volatile bool STOP = false;
volatile bool JUMP_IS_SET = false;
uint64 NODE_CHECK = 0;
uint64 NODE_CHECK_MASK = 4095;
int NODE_CHECK_SHIFT = 0;
bool POLL_INPUT = true;
sint64 LAST_MESSAGE = 0;
bool NEW_PONDERHIT = false;
bool LIMIT_REACHED = false;

namespace {

// A limit of the go command other than the clock. Nodes count once a first
// move has its score, so that even `go nodes 1` answers a move; a mate counts
// when a completed iteration (d > 0) proves it.
bool GoLimitReached(int d) {
  if (d == DEPTH) return true;
  if (NODE_LIMIT && ROOT_BEST_MOVE && SearchedNodes() >= NODE_LIMIT) return true;
  return MATE_LIMIT && d > 0 && MatingMoves(ROOT_SCORE) && MatingMoves(ROOT_SCORE) <= MATE_LIMIT;
}

// The checks of both time usages; the alternative one may once let the search
// go on when a soft limit is reached while the clock is ahead of the control.
void Check(typePOS* POSITION, int d, bool alternative) {
  const sint64 x = (sint64)(GetClock() - START_CLOCK);
  if (SMP_SEARCH) velb_watch_node_limit(ROOT_BEST_MOVE ? (sint64)NODE_LIMIT : 0);
  if (GoLimitReached(d)) {
    LIMIT_REACHED = true;
    HaltSearch(0);
  }
  if (x - LAST_MESSAGE > 1000000) Info(x);
  // Pondering and infinite searches have no clock; shallow iterations always
  // finish their next one, except on a short clock, where one more iteration
  // may cost more than the move can afford; and the clock halts a search only
  // once it has a move to play (else its answer would be "bestmove NULL").
  const bool shallow = d >= 1 && d <= 7 && !SHORT_CLOCK;
  if (!DO_PONDER && !DO_INFINITE && !shallow && ROOT_BEST_MOVE) {
    if (x > ABSOLUTE_TIME) HaltSearch(0);
    // The node-count calls only watch the hard limit, except right after a
    // ponder hit.
    if (d != 0 || NEW_PONDERHIT) {
      NEW_PONDERHIT = false;
      if ((!BAD_MOVE && x >= BATTLE_TIME) || (EASY_MOVE && x >= EASY_TIME) ||
          (!BATTLE_MOVE && !BAD_MOVE && x >= ORDINARY_TIME)) {
        if (alternative && !INCREASED_DEPTH && time_factor > 1.05f) INCREASED_DEPTH = true;
        else HaltSearch(0);
      }
    }
  }
  while (POLL_INPUT && TryInput()) Input(POSITION);
}

}  // namespace

void CheckDone(typePOS* POSITION, int d) {
  if (!JUMP_IS_SET) return;
  Check(POSITION, d, USE_ALTERNATIVE_TIME);
}

void CheckDoneAlternative(typePOS* POSITION, int d) {
  if (!JUMP_IS_SET) return;
  Check(POSITION, d, true);
}

void HaltSearch(int) {
  STOP = true;
  if (JUMP_IS_SET) throw SearchHalted{};
}

void SetCheckInterval(sint64 span) {
  // A check every hundredth of the time to the hard limit even at 100000
  // White moves a second (a loaded machine): 8 to 4096 moves.
  sint64 moves = span / 1000;
  if (moves > 4096) moves = 4096;
  uint64 interval = 8;
  while ((sint64)interval * 2 <= moves) interval *= 2;
  NODE_CHECK_MASK = interval - 1;
}

bool TimeLeft(sint64 need) {
  if (ANALYSING || DO_INFINITE || DO_PONDER) return true;
  return (sint64)(GetClock() - START_CLOCK) + need < ABSOLUTE_TIME;
}
