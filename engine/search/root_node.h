// One root iteration over the root move list.
#pragma once
#include "position.h"

// The iteration of the game root (ANALYSIS false) or of the single-line
// analysis root (ANALYSIS true). The analysis form leaves the clock's root
// flags alone, scouts deep late moves with its probe ladder, reports the
// current move only in deep analysis and, when searchmoves restricts the
// root, stores nothing under the root key.
template <Color Us, bool ANALYSIS> int RootIteration(typePOS* POSITION, int ALPHA, int BETA, int depth);

template <Color Us> int Root(typePOS* POSITION, int ALPHA, int BETA, int depth) {
  return RootIteration<Us, false>(POSITION, ALPHA, BETA, depth);
}

inline int RootWhite(typePOS* p, int a, int b, int d) { return Root<WHITE>(p, a, b, d); }
inline int RootBlack(typePOS* p, int a, int b, int d) { return Root<BLACK>(p, a, b, d); }
