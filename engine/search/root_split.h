// The root's moves searched by the threads side by side. Once the first root
// move has its score, idle threads take the others from the root list: each
// scouts its move at the best score found so far and searches it with the
// full window when it beats it, as the root does alone. Thread 0 alone
// writes the root state and the reports: it takes over what the others find
// at its stop checks and when the split point ends.
#pragma once
#include "position.h"
#include "search/root_share.h"
#include "smp/SMP.h"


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
