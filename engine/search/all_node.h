// Null-window nodes expected to fail low (depth 8 and more).
#pragma once
#include "position.h"

// Us is the side to move at the node. VALUE is the bound to be tested, and the Check form is for a
// side to move that is in check.
template <Color Us> int AllNode(typePOS* POSITION, int VALUE, int depth);
template <Color Us> int AllNodeCheck(typePOS* POSITION, int VALUE, int depth);

inline int AllNodeWhite(typePOS* p, int v, int d) { return AllNode<WHITE>(p, v, d); }
inline int AllNodeBlack(typePOS* p, int v, int d) { return AllNode<BLACK>(p, v, d); }
inline int AllNodeWhiteCheck(typePOS* p, int v, int d) { return AllNodeCheck<WHITE>(p, v, d); }
inline int AllNodeBlackCheck(typePOS* p, int v, int d) { return AllNodeCheck<BLACK>(p, v, d); }
