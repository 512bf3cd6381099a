// Iterative deepening of the root in analysis form: no clock for the side to
// move, or the AlwaysAnalyze option.
#pragma once
#include "position.h"

template <Color Us> void TopAnalysis(typePOS* POSITION);

inline void WhiteTopAnalysis(typePOS* p) { TopAnalysis<WHITE>(p); }
inline void BlackTopAnalysis(typePOS* p) { TopAnalysis<BLACK>(p); }
