// Piece-square tables: packed opening * 65536 + endgame values per piece and square.
#pragma once
#include "bits.h"

extern sint32 PieceSquareValue[16][64];
void InitStatic();
