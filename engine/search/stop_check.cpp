#include "search/stop_check.h"

#include <cstdlib>
#include <string_view>

#include "base/line_queue.h"
#include "base/output.h"
#include "base/words.h"
#include "search/root_state.h"
#include "search/top_analysis.h"
#include "smp/SMP.h"
#include "time/go_limits.h"
#include "time/time_manager.h"
#include "search/report.h"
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

// A mate, for either side, proven by a completed iteration of d plies at
// least twice its length and 8 plies more: deeper iterations keep finding
// it, and cannot change the move. Not when the go command set a depth (it is
// searched to) nor with several lines (the others may still change).
bool MateSettled(int d) {
  if (d <= 0 || DEPTH != 255 || MULTI_PV_ROOT) return false;
  // A side mated at ply h scores h - 30000.
  const int plies = ROOT.score > 28976 ? 30000 - ROOT.score : ROOT.score < -28976 ? 30000 + ROOT.score : 0;
  return plies > 0 && d >= 2 * plies + 8;
}

// A limit of the go command other than the clock. Nodes count once a first
// move has its score, so that even `go nodes 1` answers a move; a mate counts
// when a completed iteration (d > 0) proves it.
bool GoLimitReached(int d) {
  if (d == DEPTH || MateSettled(d)) return true;
  if (NODE_LIMIT && ROOT.best_move && SearchedNodes() >= NODE_LIMIT) return true;
  return MATE_LIMIT && d > 0 && MatingMoves(ROOT.score) && MatingMoves(ROOT.score) <= MATE_LIMIT;
}

// The limits and the clock: true when they end the search. The alternative
// time usage may once let the search go on when a soft limit is reached while
// the clock is ahead of the control.
bool LimitsHalt(int d, bool alternative) {
  const sint64 x = (sint64)(GetClock() - ROOT.start_clock);
  if (SmpSearch()) velb_watch_node_limit(ROOT.best_move ? (sint64)NODE_LIMIT : 0);
  if (GoLimitReached(d)) {
    LIMIT_REACHED = true;
    return true;
  }
  if (x - LAST_MESSAGE > 1000000) Info(x);
  // Pondering and infinite searches have no clock; shallow iterations always
  // finish their next one, except on a short clock, where one more iteration
  // may cost more than the move can afford; and the clock halts a search only
  // once it has a move to play (else its answer would be "bestmove NULL").
  const bool shallow = d >= 1 && d <= 7 && !SHORT_CLOCK;
  if (!DO_PONDER && !DO_INFINITE && !shallow && ROOT.best_move) {
    if (x > ABSOLUTE_TIME) return true;
    // The node-count calls only watch the hard limit, except right after a
    // ponder hit.
    if (d != 0 || NEW_PONDERHIT) {
      NEW_PONDERHIT = false;
      if ((!ROOT.bad_move && x >= BATTLE_TIME) || (ROOT.easy_move && x >= EASY_TIME) ||
          (!ROOT.battle_move && !ROOT.bad_move && x >= ORDINARY_TIME)) {
        if (alternative && !INCREASED_DEPTH && time_factor > 1.05f) INCREASED_DEPTH = true;
        else return true;
      }
    }
  }
  return false;
}

// One line that arrived during the search; true when it ends the search.
// Only these commands act now; every other line is dropped, as the search
// cannot take it (`ucinewgame` stops the search and is handed back to the
// command loop, which starts the new game once the bestmove is out).
bool SearchCommand(LineQueue::Line& line) {
  if (line.end) {
    // Nobody is left to send `stop` or `ponderhit`: the search stops, its
    // bestmove follows and the command loop then ends the program.
    DO_INFINITE = DO_PONDER = false;
    return true;
  }
  if (line.overlong) {
    SEND("info string input line longer than %zu characters ignored\n", LineQueue::MAX_LINE);
    return false;
  }
  const Words w(line.text.c_str());
  if (w.size() != 1) return false;
  const std::string_view c = w[0];
  if (c == "quit") {
    // The other threads of a parallel search are parked first.
    if (SmpSearch()) velb_end_smp();
    exit(0);
  }
  if (c == "stop") return true;
  if (c == "isready") SEND("readyok\n");
  if (c == "ponderhit") ponderhit();
  if (c == "ucinewgame") {
    CommandInput().PutBack(std::move(line));
    return true;
  }
  return false;
}

// The lines that arrived since the last check, up to one that ends the search.
bool CommandsHalt() {
  LineQueue::Line line;
  while (POLL_INPUT && CommandInput().TryTake(line))
    if (SearchCommand(line)) return true;
  return false;
}

// The one place a running search is left from: the stop flag is set, then
// thread 0's frames are unwound back into Search.
void Check(int d, bool alternative) {
  if (LimitsHalt(d, alternative) || CommandsHalt()) {
    STOP = true;
    throw SearchHalted{};
  }
}

}  // namespace

void CheckDone(typePOS*, int d) {
  if (!JUMP_IS_SET) return;
  Check(d, USE_ALTERNATIVE_TIME);
}

void CheckDoneAlternative(typePOS*, int d) {
  if (!JUMP_IS_SET) return;
  Check(d, true);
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
  if (ROOT.analysing || DO_INFINITE || DO_PONDER) return true;
  return (sint64)(GetClock() - ROOT.start_clock) + need < ABSOLUTE_TIME;
}

void ponderhit() {
  if (!DO_PONDER) return;
  PONDER_HIT = true;
  DO_PONDER = false;
  NEW_PONDERHIT = true;
  SetCheckInterval(ABSOLUTE_TIME);  // the hard limit now counts from here
  ABSOLUTE_TIME += (sint64)(GetClock() - ROOT.start_clock);
}
