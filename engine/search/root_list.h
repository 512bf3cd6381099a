// Orders of the root move list.
#pragma once
#include "search/root_state.h"

// Insertion sort of the root list, descending by the whole word, stable.
void SortRootList(typeRootMoveList* list);
// The same by the scores in the upper halves only.
void SortRootListByScore(typeRootMoveList* list);
