// What the threads of a root split point share: the root's moves and window,
// and what they find. One record serves every root split of the run (there
// is one root split point at most at any time). It outlives the split: a
// search halted at the root leaves it while stopped threads may still be
// leaving their moves, and the next root split only comes after every
// thread of that search is parked.
#pragma once
#include <pthread.h>

#include "position.h"

struct RootShare {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;  // guards the fields the threads write (below)
  // Set before the split and only read while it runs.
  typePOS* root;      // the root record, left alone while the point runs
  uint32 moves[256];  // the root moves by their place in the root list
  int ALPHA, BETA, depth;
  bool store;     // the root's results go into the hash
  bool analysis;  // the analysis root: its scout, and the clock's root flags left alone
  uint64 key;
  // What the threads find.
  int alpha;          // the best score so far
  int top;            // the greatest score a late move's search returned (NO_VALUE: none yet)
  uint32 best_move;   // the move of `alpha` once a late move raised it
  bool fresh;         // a best move thread 0 has not taken over yet
  bool battle;        // a late move's scout beat the best score
  bool searched[256]; // by place: the move's search finished
  int result[256];    // its score, ALPHA when it did not beat the best one
};
