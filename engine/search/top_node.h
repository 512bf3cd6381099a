// Iterative deepening of the root position.
#pragma once
#include "position.h"

template <Color Us> void Top(typePOS* POSITION);

inline void TopWhite(typePOS* p) { Top<WHITE>(p); }
inline void TopBlack(typePOS* p) { Top<BLACK>(p); }
