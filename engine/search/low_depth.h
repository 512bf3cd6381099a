// Null-window search of the last plies before the quiescence search (depth 2 to 7).
#pragma once
#include "position.h"

template <Color Us> int LowDepth(typePOS* POSITION, int VALUE, int depth);
template <Color Us> int LowDepthCheck(typePOS* POSITION, int VALUE, int depth);

inline int LowDepthWhite(typePOS* p, int v, int d) { return LowDepth<WHITE>(p, v, d); }
inline int LowDepthBlack(typePOS* p, int v, int d) { return LowDepth<BLACK>(p, v, d); }
inline int LowDepthWhiteCheck(typePOS* p, int v, int d) { return LowDepthCheck<WHITE>(p, v, d); }
inline int LowDepthBlackCheck(typePOS* p, int v, int d) { return LowDepthCheck<BLACK>(p, v, d); }
