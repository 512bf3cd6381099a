// Iterative deepening of the root in analysis form: no clock for the side to
// move, or the AlwaysAnalyze option.
#pragma once
#include "position.h"

// True while the current search reports several lines (MultiPV above 1 in the
// analysis root); otherwise the reports show the single best line.
extern bool MULTI_PV_ROOT;

template <Color Us> void TopAnalysis(typePOS* POSITION);

inline void WhiteTopAnalysis(typePOS* p) { TopAnalysis<WHITE>(p); }
inline void BlackTopAnalysis(typePOS* p) { TopAnalysis<BLACK>(p); }
