// Open-window nodes of the principal variation.
#pragma once
#include "position.h"

// `check`: the side to move is in check.
template <Color Us> int PVNode(typePOS* POSITION, int ALPHA, int BETA, int depth, bool check);

inline int PVNodeWhite(typePOS* p, int a, int b, int d, bool c) { return PVNode<WHITE>(p, a, b, d, c); }
inline int PVNodeBlack(typePOS* p, int a, int b, int d, bool c) { return PVNode<BLACK>(p, a, b, d, c); }
