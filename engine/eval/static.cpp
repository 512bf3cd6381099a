/*
 * Builds the piece-square table once at start-up. InitStatic applies one rule per White piece to
 * all 64 squares, then derives Black's values by negation and rotation, so the White entries must
 * be complete first. Each entry packs an opening and an endgame value into one integer.
 */
#include "eval/static.h"

#include <cstdlib>

#include "board.h"

sint32 PieceSquareValue[16][64];

namespace {

// Pack(-20, -4) is -1310724: a negative endgame part lowers the opening half by one until it is
// unpacked with a correction.
constexpr sint32 Pack(int opening, int endgame) { return opening * 65536 + endgame; }

// Per-piece rules: f = file, r = rank, d1/d2 = distances from the two long diagonals.
sint32 PawnValue(int f, int r, int, int) {
  static const int PF[8] = {-20, -8, -2, 5, 5, -2, -8, -20}, PR[8] = {0, -3, -2, -1, 1, 2, 3, 0};
  static const int EF[8] = {-4, -6, -8, -10, -10, -8, -6, -4}, ER[8] = {0, -3, -3, -2, -1, 0, 2, 0};
  // Pawns cannot stand on the first or last rank, so the file terms are kept out there.
  if (r == 0 || r == 7) return 0;
  return Pack(PF[f] + PR[r], EF[f] + ER[r]);
}

sint32 KnightValue(int f, int r, int d1, int d2) {
  static const int NR[8] = {-32, -10, 6, 15, 21, 19, 10, -11}, NF[8] = {-26, -10, 1, 5, 5, 1, -10, -26};
  static const int MR[8] = {-10, -5, -2, 1, 3, 5, 2, -3}, MF[8] = {-4, -1, 2, 4, 4, 2, -1, -4};
  static const int MD[8] = {2, 1, 0, -1, -2, -4, -7, -10};
  // A knight in a far corner gets a flat -120 where the rank and file tables would give only -37.
  int opening = (r == 7 && (f == 0 || f == 7)) ? -120 : NR[r] + NF[f];
  return Pack(opening, MR[r] + MF[f] + MD[d1] + MD[d2]);
}

// The file is unused because both diagonal distances already place the square: d4 has distances 0
// and 1 and scores 15 in the opening.
sint32 BishopValue(int, int r, int d1, int d2) {
  static const int BR[8] = {-5, 0, 0, 0, 0, 0, 0, 0}, BD[8] = {10, 5, 1, -3, -5, -7, -8, -12};
  static const int CD[8] = {3, 2, 0, 0, -2, -2, -3, -3};
  return Pack(BR[r] + BD[d1] + BD[d2], CD[d1] + CD[d2]);
}

sint32 RookValue(int f, int r, int, int) {
  static const int RF[8] = {-4, 0, 4, 8, 8, 4, 0, -4}, RR[8] = {0, 0, 0, 0, 1, 1, 1, -2};
  return Pack(RF[f], RR[r]);
}

sint32 QueenValue(int f, int r, int d1, int d2) {
  static const int QA[8] = {-2, 0, 1, 2, 2, 1, 0, -2}, QD[8] = {3, 2, 1, 0, -2, -4, -7, -10};
  static const int QE[8] = {1, 0, -1, -3, -4, -6, -8, -12};
  // QA serves both rank and file. A queen on d1 gets -2 + 2 + 0 - 2 - 5 = -7 in the opening, where
  // the last 5 is the first-rank charge.
  return Pack(QA[r] + QA[f] + QD[d1] + QD[d2] - (r == 0 ? 5 : 0), QA[r] + QA[f] + QE[d1] + QE[d2]);
}

sint32 KingValue(int f, int r, int d1, int d2) {
  static const int KR[8] = {4, 1, -2, -5, -10, -15, -25, -35}, KF[8] = {40, 45, 15, -5, -5, 15, 45, 40};
  static const int LR[8] = {-30, -5, 0, 5, 10, 5, 0, -10}, LF[8] = {-15, 0, 10, 15, 15, 10, 0, -15};
  static const int LD[8] = {2, 0, -2, -5, -8, -12, -20, -30};
  // The opening favours g1 (49) over e1 (-1), while the endgame favours e4 (22) over g1 (-50).
  return Pack(KR[r] + KF[f], LR[r] + LF[f] + LD[d1] + LD[d2]);
}

}  // namespace

void InitStatic() {
  typedef sint32 (*Rule)(int, int, int, int);
  struct Row {
    int piece;
    Rule rule;
  };
  static const Row rows[] = {{wEnumP, PawnValue},   {wEnumN, KnightValue}, {wEnumK, KingValue},
                             {wEnumBL, BishopValue}, {wEnumBD, BishopValue}, {wEnumR, RookValue},
                             {wEnumQ, QueenValue}};
  for (int sq = 0; sq < 64; sq++) {
    PieceSquareValue[wEnumOcc][sq] = PieceSquareValue[bEnumOcc][sq] = 0;
  }
  for (const Row& row : rows)
    for (int sq = 0; sq < 64; sq++) {
      int f = FILE_OF(sq), r = RANK_OF(sq);
      // Mirroring the files swaps these two distances. The rules add both through the same table,
      // which keeps the wings symmetric and the half turn for Black valid.
      PieceSquareValue[row.piece][sq] = row.rule(f, r, abs(f - r), abs(f + r - 7));
    }
  // Black values: the negated White value of the square turned by half a turn
  // (the White tables are symmetric between the wings).
  for (int p = wEnumP; p <= wEnumQ; p++)
    for (int sq = 0; sq < 64; sq++) PieceSquareValue[p + 8][sq] = -PieceSquareValue[p][63 - sq];
}
