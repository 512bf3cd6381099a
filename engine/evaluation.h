// Static evaluation of the position reached by a move.
#pragma once
#include "position.h"

// Writes Value, PositionalValue, lazy, exact, flags and the attack maps into the
// current ply record. min/max: the window of the side that made `move`.
void Eval(typePOS* POSITION, int min, int max, uint32 move);
void EvalHashClear();
void ResetPositionalGain();
void InitRandom32(uint64 x);

extern sint16 MAX_POSITIONAL_GAIN[4][16][4096];
