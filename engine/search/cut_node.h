// Null-window nodes expected to fail high (depth 8 and more).
#pragma once
#include "position.h"

// The null window is (VALUE - 1, VALUE) from the view of Us, the side to move; a parent passes 1 -
// VALUE and negates the result.
template <Color Us> int CutNode(typePOS* POSITION, int VALUE, int depth);
// Us is in check here.
template <Color Us> int CutNodeCheck(typePOS* POSITION, int VALUE, int depth);

inline int CutNodeWhite(typePOS* p, int v, int d) { return CutNode<WHITE>(p, v, d); }
inline int CutNodeBlack(typePOS* p, int v, int d) { return CutNode<BLACK>(p, v, d); }
inline int CutNodeWhiteCheck(typePOS* p, int v, int d) { return CutNodeCheck<WHITE>(p, v, d); }
inline int CutNodeBlackCheck(typePOS* p, int v, int d) { return CutNodeCheck<BLACK>(p, v, d); }
