// One root iteration that gives the best MultiPV moves exact scores and a
// line each.
#pragma once
#include "position.h"
#include "search/report.h"

template <Color Us> int MultiPV(typePOS* POSITION, int depth);

inline int WhiteMultiPV(typePOS* p, int d) { return MultiPV<WHITE>(p, d); }
inline int BlackMultiPV(typePOS* p, int d) { return MultiPV<BLACK>(p, d); }

// Insertion sort of the first n lines by score, descending; ties keep their
// order. Nothing happens for n <= 0 or an empty first line.
void APPLY_SORT(int n, typeMPV* mpv);
