// The search driver: one `go` from set-up to `bestmove`.
#pragma once
#include "position.h"

struct typeRootMoveList {
  uint32 move;  // move word in the low 15 bits, sort key above
  uint64 nodes;
};

// Root state of the current search (written by the controlling thread).
extern uint32 ROOT_BEST_MOVE;
extern int ROOT_SCORE, ROOT_DEPTH, ROOT_PREVIOUS;
extern int PREVIOUS_DEPTH;
extern bool PREVIOUS_FAST;
extern bool EASY_MOVE, BAD_MOVE, BATTLE_MOVE;
extern uint64 START_CLOCK, INIT_CLOCK;
extern bool ANALYSING;
extern typeRootMoveList ROOT_MOVE_LIST[256];
// True while a finished infinite or ponder search waits for `stop` (or
// `ponderhit`); clearing it ends the wait.
extern bool SEARCH_WAITING;

// Processor time of the process in microseconds.
uint64 ProcessorClock();

void Search(typePOS* POSITION);
