// Root state of the current search, a part of the search-control record. It
// is read and written by thread 0 (the controlling thread) alone; the other
// search threads never touch it, except `analysing`, which is set before a
// search starts and only read during it.
#pragma once
#include "bits.h"
#include "base/settings.h"

struct typeRootMoveList {
  uint32 move;  // move word in the low 15 bits, sort key above
  uint64 nodes;
};


// The root moves the search may choose among (besides the GUI's searchmoves),
// set by the driver before each search: those that keep the triple bases'
// result of the root. While `active` is false every move may be chosen.
struct typeRootKeep {
  bool active;
  int count;
  uint32 moves[256];  // 0-terminated
  // The root's table result is known: the reports show `score` (a table
  // score) in place of a searched score that is no mate.
  bool scored;
  int score;
};
struct typeRootState {
  uint32 best_move = 0;
  int score = 0, depth = 0, previous = -30000;
  // The depth the previous search reached and whether it ended early.
  int previous_depth = 1000;
  bool previous_fast = false;
  // The time manager's signals from the root: an obvious move, a falling
  // score, a close fight between moves.
  bool easy_move = false, bad_move = false, battle_move = false;
  uint64 start_clock = 0, init_clock = 0;
  bool analysing = false;
  typeRootMoveList move_list[256] = {};
  typeRootKeep keep = {};
};
