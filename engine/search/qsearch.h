// Null-window quiescence search: captures, and near the horizon quiet checks.
#pragma once
#include "position.h"

// A result of at least VALUE is a lower bound, a smaller one an upper bound. After a stop the
// result is 0 and must be discarded.
template <Color Us> int Qsearch(typePOS* POSITION, int VALUE, int depth);
// Expects the side to move to be in check.
template <Color Us> int QsearchCheck(typePOS* POSITION, int VALUE, int depth);

inline int QsearchWhite(typePOS* p, int v, int d) { return Qsearch<WHITE>(p, v, d); }
inline int QsearchBlack(typePOS* p, int v, int d) { return Qsearch<BLACK>(p, v, d); }
inline int QsearchWhiteCheck(typePOS* p, int v, int d) { return QsearchCheck<WHITE>(p, v, d); }
inline int QsearchBlackCheck(typePOS* p, int v, int d) { return QsearchCheck<BLACK>(p, v, d); }
