// Extra generators of the quiescence search: quiet checks and positional moves.
#pragma once
#include "moves/move_gen.h"

// Checking moves that end neither on a square of `mask` (captures already
// generated) nor on an own piece. Returns the terminator.
template <Color Us> typeMoveList* QuietChecks(typePOS* POSITION, typeMoveList* LIST, uint64 mask);
// Quiet moves whose recorded positional gain is at least av, best first.
template <Color Us> typeMoveList* PositionalMoves(typePOS* POSITION, typeMoveList* LIST, int av);

inline typeMoveList* QuietChecksWhite(typePOS* p, typeMoveList* l, uint64 mask) { return QuietChecks<WHITE>(p, l, mask); }
inline typeMoveList* QuietChecksBlack(typePOS* p, typeMoveList* l, uint64 mask) { return QuietChecks<BLACK>(p, l, mask); }
inline typeMoveList* PositionalMovesWhite(typePOS* p, typeMoveList* l, int av) { return PositionalMoves<WHITE>(p, l, av); }
inline typeMoveList* PositionalMovesBlack(typePOS* p, typeMoveList* l, int av) { return PositionalMoves<BLACK>(p, l, av); }
