// Open-window quiescence search of the principal variation.
#pragma once
#include "position.h"

// PVNode enters at depth 1. Captures set aside by SEE are searched from depth 1 up, positional
// moves from 0 up and quiet checks from -2 up.
template <Color Us> int PVQsearch(typePOS* POSITION, int ALPHA, int BETA, int depth);
// Stores each raise of ALPHA at once, not just a cutoff.
template <Color Us> int PVQsearchCheck(typePOS* POSITION, int ALPHA, int BETA, int depth);

inline int PVQsearchWhite(typePOS* p, int a, int b, int d) { return PVQsearch<WHITE>(p, a, b, d); }
inline int PVQsearchBlack(typePOS* p, int a, int b, int d) { return PVQsearch<BLACK>(p, a, b, d); }
inline int PVQsearchWhiteCheck(typePOS* p, int a, int b, int d) { return PVQsearchCheck<WHITE>(p, a, b, d); }
inline int PVQsearchBlackCheck(typePOS* p, int a, int b, int d) { return PVQsearchCheck<BLACK>(p, a, b, d); }
