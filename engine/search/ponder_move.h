// The moves a report walks through: the legality test of a stored move and
// the search for a ponder move when the tables hold none.
#pragma once
#include "position.h"

// True when m is playable for the side to move as the generators would
// produce it (the own king's safety untested).
bool Valid(const typePOS* P, uint32 m);
// Plays m, evaluated; false (and nothing played) when it leaves the own king attacked.
bool PlayLegal(typePOS* P, uint32 m);
// The reply found by short searches of the position after the best move, run
// while the clock allows; 0 when none was found.
uint32 SearchPonderMove(typePOS* P);
