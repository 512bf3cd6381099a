// The searches run at a split point: every thread with a copy of the split
// node takes moves from the shared picker and searches them by the node
// kind's rules until the moves run out, the point fails high or the thread
// is stopped. Simpler than the node searches they stand in for: no pruning,
// no singular extension, and every child evaluated with the full window.
//
// The pool of the parallel search runs them through velb_search, which the
// engine hands it at start-up.
#pragma once
#include "position.h"
#include "smp/SMP.h"

// A thread's share of the split point its record belongs to: joins it,
// searches moves by the point's node kind, leaves it.
void velb_search(typePOS* POSITION);
// A thread's entry into the split point of its record, and its leaving it:
// the last thread to leave stores the point's result in the hash.
void velb_join(typePOS* POSITION);
void velb_leave(typePOS* POSITION);
// Move m failed high at the split point: the point's result becomes beta,
// its lower bound is stored and the other threads below the split node stop
// (nothing when the point failed high already or POSITION is stopped).
void velb_fail_high(SPLITPUNKT* sp, typePOS* POSITION, uint32 m);

// Cut (TYPE = SPLIT_CUT) and all (SPLIT_ALL) split points.
template <Color Us, int TYPE> void NullWindowSMP(typePOS* POSITION);
template <Color Us> void PVNodeSMP(typePOS* POSITION);

inline void WhiteCutSMP(typePOS* p) { NullWindowSMP<WHITE, SPLIT_CUT>(p); }
inline void BlackCutSMP(typePOS* p) { NullWindowSMP<BLACK, SPLIT_CUT>(p); }
inline void WhiteAllSMP(typePOS* p) { NullWindowSMP<WHITE, SPLIT_ALL>(p); }
inline void BlackAllSMP(typePOS* p) { NullWindowSMP<BLACK, SPLIT_ALL>(p); }
inline void WhitePVNodeSMP(typePOS* p) { PVNodeSMP<WHITE>(p); }
inline void BlackPVNodeSMP(typePOS* p) { PVNodeSMP<BLACK>(p); }
