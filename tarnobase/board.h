// Squares, piece codes and colours shared by the whole system.
#pragma once
#include "bits.h"

enum Square : int {
  A1, B1, C1, D1, E1, F1, G1, H1,
  A2, B2, C2, D2, E2, F2, G2, H2,
  A3, B3, C3, D3, E3, F3, G3, H3,
  A4, B4, C4, D4, E4, F4, G4, H4,
  A5, B5, C5, D5, E5, F5, G5, H5,
  A6, B6, C6, D6, E6, F6, G6, H6,
  A7, B7, C7, D7, E7, F7, G7, H7,
  A8, B8, C8, D8, E8, F8, G8, H8
};

static inline int FILE_OF(int sq) { return sq & 7; }
static inline int RANK_OF(int sq) { return sq >> 3; }

// Piece codes; the Black code is the White code plus 8. As bitboard indices,
// 0 holds all White pieces and 8 all Black pieces.
enum Piece : int {
  wEnumOcc = 0, wEnumP = 1, wEnumN = 2, wEnumK = 3, wEnumBL = 4, wEnumBD = 5, wEnumR = 6, wEnumQ = 7,
  bEnumOcc = 8, bEnumP = 9, bEnumN = 10, bEnumK = 11, bEnumBL = 12, bEnumBD = 13, bEnumR = 14, bEnumQ = 15
};

// Squares of the dark colour (a1, c1, ..., b2, ...).
constexpr uint64 DARK = 0xaa55aa55aa55aa55ULL;
constexpr uint64 LIGHT = ~DARK;

enum Color : int { WHITE = 0, BLACK = 1 };

// Everything that differs between the two colours of a mirror-image routine.
template <Color Us> struct Side {
  static constexpr Color them = Us == WHITE ? BLACK : WHITE;
  static constexpr int off = Us == WHITE ? 0 : 8;        // piece-code offset
  static constexpr int theirOff = 8 - off;
  static constexpr int P = wEnumP + off, N = wEnumN + off, K = wEnumK + off, BL = wEnumBL + off,
                       BD = wEnumBD + off, R = wEnumR + off, Q = wEnumQ + off, OCC = off;
  static constexpr int push = Us == WHITE ? 8 : -8;       // pawn step
  // Squares and ranks as seen from this side (rank 0 = own back rank).
  static constexpr int rel(int sq) { return Us == WHITE ? sq : sq ^ 56; }
  static constexpr int relRank(int r) { return Us == WHITE ? r : 7 - r; }
  static constexpr bool white = Us == WHITE;
};
