// Static exchange test: can the opponent win material on the destination of a move?
#pragma once
#include "position.h"

// 1 when the exchange on the destination of `move` costs the side to move at
// most 60 centipawns, 0 otherwise. The move has not been made.
template <Color Us> uint8 SEE(typePOS* POSITION, uint32 move);

inline uint8 WhiteSEE(typePOS* p, uint32 m) { return SEE<WHITE>(p, m); }
inline uint8 BlackSEE(typePOS* p, uint32 m) { return SEE<BLACK>(p, m); }
