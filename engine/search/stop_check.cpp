#include "search/stop_check.h"

#include <cstdlib>
#include <string_view>

#include "base/settings.h"
#include "base/line_queue.h"
#include "base/output.h"
#include "base/words.h"
#include "search/search_control.h"
#include "search/top_analysis.h"
#include "smp/SMP.h"
#include "time/go_limits.h"
#include "time/time_manager.h"
#include "search/report.h"
#include "search/root_split.h"
#include "base/clock.h"

namespace {

// A mate, for either side, proven by a completed iteration of d plies at
// least twice its length and 8 plies more: deeper iterations keep finding
// it, and cannot change the move. Not when the go command set a depth (it is
// searched to) nor with several lines (the others may still change).
bool MateSettled(int d) {
  if (d <= 0 || CONTROL.go.depth != 255 || CONTROL.multi_pv_root) return false;
  // A side mated at ply h scores h - 30000.
  const int score = CONTROL.root.score;
  const int plies = score > 28976 ? 30000 - score : score < -28976 ? 30000 + score : 0;
  return plies > 0 && d >= 2 * plies + 8;
}

// A limit of the go command other than the clock. Nodes count once a first
// move has its score, so that even `go nodes 1` answers a move; a mate counts
// when a completed iteration (d > 0) proves it.
bool GoLimitReached(int d) {
  const typeGoLimits& go = CONTROL.go;
  if (d == go.depth || MateSettled(d)) return true;
  if (go.nodes && CONTROL.root.best_move && SearchedNodes() >= go.nodes) return true;
  const int mating = MatingMoves(CONTROL.root.score);
  return go.mate && d > 0 && mating && mating <= go.mate;
}

// The limits and the clock: true when they end the search. The alternative
// time usage may once let the search go on when a soft limit is reached while
// the clock is ahead of the control.
bool LimitsHalt(int d, bool alternative) {
  const typeRootState& root = CONTROL.root;
  typeTimePlan& time = CONTROL.time;
  const sint64 x = (sint64)(GetClock() - root.start_clock);
  if (SmpSearch()) velb_watch_node_limit(root.best_move ? (sint64)CONTROL.go.nodes : 0);
  if (GoLimitReached(d)) {
    CONTROL.limit_reached = true;
    return true;
  }
  if (x - CONTROL.last_message > 1000000) Info(x);
  // Pondering and infinite searches have no clock; shallow iterations always
  // finish their next one, except on a short clock, where one more iteration
  // may cost more than the move can afford; and the clock halts a search only
  // once it has a move to play (else its answer would be "bestmove NULL").
  const bool shallow = d >= 1 && d <= 7 && !time.short_clock;
  if (!CONTROL.go.ponder && !CONTROL.go.infinite && !shallow && root.best_move) {
    if (x > time.absolute) return true;
    // The node-count calls only watch the hard limit, except right after a
    // ponder hit.
    if (d != 0 || CONTROL.new_ponderhit) {
      CONTROL.new_ponderhit = false;
      if ((!root.bad_move && x >= time.battle) || (root.easy_move && x >= time.easy) ||
          (!root.battle_move && !root.bad_move && x >= time.ordinary)) {
        if (alternative && !time.increased_depth && time.factor > 1.05f) time.increased_depth = true;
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
    CONTROL.go.infinite = CONTROL.go.ponder = false;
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
  while (CONTROL.poll_input && CommandInput().TryTake(line))
    if (SearchCommand(line)) return true;
  return false;
}

// The one place a running search is left from: the stop flag is set, then
// thread 0's frames are unwound back into Search.
void Check(int d, bool alternative) {
  // A command that ends the search before the root has a move to play takes
  // effect at the first check once it has one, or at the end of an
  // iteration (the first root move of the first iteration takes a few
  // hundred nodes), so that the answer is a move.
  bool halt = LimitsHalt(d, alternative);
  if (!halt) {
    if (CommandsHalt()) CONTROL.halt_pending = true;
    halt = CONTROL.halt_pending && (CONTROL.root.best_move || d > 0);
  }
  if (halt) {
    CONTROL.stop = true;
    throw SearchHalted{};
  }
}

}  // namespace

void CheckDone(typePOS*, int d) {
  TakeOverRootShare();
  if (!CONTROL.jump_is_set) return;
  Check(d, SETTINGS.alternative_time);
}

void CheckDoneAlternative(typePOS*, int d) {
  TakeOverRootShare();
  if (!CONTROL.jump_is_set) return;
  Check(d, true);
}

void SetCheckInterval(sint64 span) {
  // A check every hundredth of the time to the hard limit even at 100000
  // White moves a second (a loaded machine): 8 to 4096 moves.
  sint64 moves = span / 1000;
  if (moves > 4096) moves = 4096;
  uint64 interval = 8;
  while ((sint64)interval * 2 <= moves) interval *= 2;
  CONTROL.node_check_mask = interval - 1;
}

bool TimeLeft(sint64 need) {
  if (CONTROL.root.analysing || CONTROL.go.infinite || CONTROL.go.ponder) return true;
  return (sint64)(GetClock() - CONTROL.root.start_clock) + need < CONTROL.time.absolute;
}

void ponderhit() {
  if (!CONTROL.go.ponder) return;
  CONTROL.go.ponder_hit = true;
  CONTROL.go.ponder = false;
  CONTROL.new_ponderhit = true;
  SetCheckInterval(CONTROL.time.absolute);  // the hard limit now counts from here
  CONTROL.time.absolute += (sint64)(GetClock() - CONTROL.root.start_clock);
}
