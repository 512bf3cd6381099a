// The root's moves searched by the threads side by side. Once the first root
// move has its score, idle threads take the others from the root list: each
// scouts its move at the best score found so far and searches it with the
// full window when it beats it, as the root does alone. Thread 0 alone
// writes the root state and the reports: it takes over what the others find
// at its stop checks and when the split point ends.
#pragma once
#include <pthread.h>

#include "position.h"
#include "smp/SMP.h"

struct RootShare {
  pthread_mutex_t lock;  // guards the fields the threads write (below)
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

// A thread's share of a root split point: root moves until none is left,
// one reaches BETA or the thread is stopped.
template <Color Us> void RootSMP(typePOS* POSITION);

// Thread 0, at its stop checks and after each of its own root moves: the
// best move the threads found since the last look becomes the root's, with
// its report, and the clock learns of late moves that beat the best one.
void TakeOverRootShare();

// At the root, before move `next` of the root list, while threads are idle:
// the rest of the moves go to them. False when no split took place; else the
// moves have their scores in the root list, `best` is raised to what they
// found, and the return is true.
template <Color Us, bool ANALYSIS>
bool SplitRoot(typePOS* POSITION, int next, int ALPHA, int BETA, int alpha, int depth, bool store, int& best);
