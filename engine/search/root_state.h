// Root state of the current search. It is read and written by thread 0 (the
// controlling thread) alone; the other search threads never touch it, except
// ANALYSING, which is set before a search starts and only read during it.
#pragma once
#include "bits.h"
#include "base/thread_count.h"

struct typeRootMoveList {
  uint32 move;  // move word in the low 15 bits, sort key above
  uint64 nodes;
};

extern uint32 ROOT_BEST_MOVE;
extern int ROOT_SCORE, ROOT_DEPTH, ROOT_PREVIOUS;
extern int PREVIOUS_DEPTH;
extern bool PREVIOUS_FAST;
extern bool EASY_MOVE, BAD_MOVE, BATTLE_MOVE;
extern uint64 START_CLOCK, INIT_CLOCK;
extern bool ANALYSING;
extern typeRootMoveList ROOT_MOVE_LIST[256];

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
extern typeRootKeep ROOT_KEEP;
inline int RootReportScore(int searched) {
  return ROOT_KEEP.scored && searched > -25000 && searched < 25000 ? ROOT_KEEP.score : searched;
}
inline bool RootKept(uint32 mv) {
  if (!ROOT_KEEP.active) return true;
  for (int i = 0; i < ROOT_KEEP.count; i++)
    if (ROOT_KEEP.moves[i] == (mv & 0x7fff)) return true;
  return false;
}
