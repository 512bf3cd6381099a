// The search-control record: everything one search runs under and leaves
// behind, owned by the controlling thread (the thread that runs the search
// driver and thread 0 of the search). `go` resets its per-search parts; the
// time control, the previous search's depth and the root's kept moves carry
// over to the next one. The other search threads read none of it except the
// root's `analysing`, which is set before a search starts.
#pragma once
#include <string>

#include "search/root_share.h"
#include "search/root_state.h"
#include "time/go_limits.h"
#include "time/time_manager.h"

// One principal variation of a multi-line root: its first move and score.
struct typeMPV {
  uint32 move;
  int Value;
};

// What the principal-variation reports of the current search have shown:
// the last block sent (what it says apart from time and rate) and the window
// of its first line.
struct typeReportLog {
  bool shown;
  uint64 said;
  uint32 move;
  int depth, alpha, value, beta;
};

struct typeSearchControl {
  // What `go` asked for and what the time manager made of the clock.
  typeGoLimits go;
  typeTimePlan time;
  typeTimeControl time_control;
  typeRootState root;
  // The root's split point while the threads search its moves side by side
  // (none otherwise): what they find reaches the root state at the checks.
  RootShare* root_share = nullptr;
  RootShare root_split;

  // The stop check. `stop` is set once the search must end; `jump_is_set`
  // while a search runs that the check may halt.
  volatile bool stop = false;
  volatile bool jump_is_set = false;
  // The search is to end as soon as the root has a move to play.
  bool halt_pending = false;
  // White moves made by thread 0; every (NodeCheckMask() + 1)th runs CheckDone.
  uint64 node_check = 0;
  // The node-count interval less one, a power of two less one: 4095, and
  // fewer moves when the hard limit is short, so that the clock is read often
  // enough to keep the limit. Set before a search (and by ponderhit).
  uint64 node_check_mask = 4095;
  // The interval is divided by 2 to the power of this (set by Search): under a
  // node limit a parallel search counts thread 0's moves alone, while the
  // others add theirs to every node total, so the limit is looked at as often
  // as with one thread. Without one the checks keep one thread's pace.
  int node_check_shift = 0;
  // Time of the last statistics line.
  sint64 last_message = 0;
  bool new_ponderhit = false;
  // The search was halted by a limit of the go command: the iteration of the
  // depth limit completed, the node limit reached, or the mate asked for found.
  bool limit_reached = false;
  // The stop checks take the lines queued from standard input (off while the
  // bench runs).
  bool poll_input = true;

  // The reports: the lines of a multi-line root, whether this search shows
  // several (MultiPV above 1 in the analysis root), and what was shown.
  typeMPV mpv[256] = {};
  bool multi_pv_root = false;
  typeReportLog report = {};

  // The driver: a finished infinite or ponder search waits for `stop` (or
  // `ponderhit`) while `waiting`; a `go` that comes meanwhile ends the wait
  // and is kept to run after it.
  bool waiting = false;
  bool go_deferred = false;
  std::string deferred_go;
};

// The controlling thread's record.
extern typeSearchControl CONTROL;

inline bool SearchMovesGiven() { return CONTROL.go.SearchMovesGiven(); }
inline bool SearchMoveAllowed(uint32 mv) { return CONTROL.go.Allows(mv); }
inline int RootReportScore(int searched) {
  const typeRootKeep& keep = CONTROL.root.keep;
  return keep.scored && searched > -25000 && searched < 25000 ? keep.score : searched;
}
inline bool RootKept(uint32 mv) {
  const typeRootKeep& keep = CONTROL.root.keep;
  if (!keep.active) return true;
  for (int i = 0; i < keep.count; i++)
    if (keep.moves[i] == (mv & 0x7fff)) return true;
  return false;
}
