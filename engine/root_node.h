// One root iteration over the root move list.
#pragma once
#include "search.h"

template <Color Us> int Root(typePOS* POSITION, int ALPHA, int BETA, int depth);

inline int RootWhite(typePOS* p, int a, int b, int d) { return Root<WHITE>(p, a, b, d); }
inline int RootBlack(typePOS* p, int a, int b, int d) { return Root<BLACK>(p, a, b, d); }

// Insertion sort of the root list, descending by the whole word, stable.
void SortRootList(typeRootMoveList* list);
