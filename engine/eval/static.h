// Piece-square tables: packed opening * 65536 + endgame values per piece and square.
#pragma once
#include "bits.h"

extern sint32 PieceSquareValue[16][64];
void InitStatic();

// The two halves of a packed opening * 65536 + endgame value.
static inline int EndgameOf(sint32 v) { return (sint16)(uint16)((uint32)v & 0xFFFF); }
static inline int OpeningOf(sint32 v) { return (int)(((sint64)v - EndgameOf(v)) / 65536); }
// A packed pair interpolated on the game phase (capped at 32), truncating towards zero.
static inline int Interpolate(sint32 v, int phase) {
  if (phase > 32) phase = 32;
  return (OpeningOf(v) * phase + EndgameOf(v) * (32 - phase)) / 32;
}
