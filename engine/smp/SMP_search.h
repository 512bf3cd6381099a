// The searches run at a split point: every thread with a copy of the split
// node takes moves from the shared picker and searches them by the node
// kind's rules until the moves run out, the point fails high or the thread
// is stopped. Simpler than the node searches they stand in for: no pruning,
// no singular extension, and every child evaluated with the full window.
#pragma once
#include "position.h"
#include "smp/SMP.h"

// Cut (TYPE = SPLIT_CUT) and all (SPLIT_ALL) split points.
template <Color Us, int TYPE> void NullWindowSMP(typePOS* POSITION);
template <Color Us> void PVNodeSMP(typePOS* POSITION);

inline void WhiteCutSMP(typePOS* p) { NullWindowSMP<WHITE, SPLIT_CUT>(p); }
inline void BlackCutSMP(typePOS* p) { NullWindowSMP<BLACK, SPLIT_CUT>(p); }
inline void WhiteAllSMP(typePOS* p) { NullWindowSMP<WHITE, SPLIT_ALL>(p); }
inline void BlackAllSMP(typePOS* p) { NullWindowSMP<BLACK, SPLIT_ALL>(p); }
inline void WhitePVNodeSMP(typePOS* p) { PVNodeSMP<WHITE>(p); }
inline void BlackPVNodeSMP(typePOS* p) { PVNodeSMP<BLACK>(p); }
