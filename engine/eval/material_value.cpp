/*
 * Fills MATERIAL with one entry for every configuration of piece and pawn counts, so that a lookup
 * by MaterialIndex replaces the arithmetic. CalculateMaterialValue decodes an index into counts,
 * has ComputeValue produce four phase values packed in one word, blends those nearest the actual
 * phase, and reduces the result by how winnable the advantage is. A token and a set of flags are
 * worked out from the same counts. Changed piece scales take effect only after the table is
 * calculated again.
 */
#include "eval/material_value.h"


typeMATERIAL MATERIAL[MATERIAL_TABLE_SIZE];

namespace {

// One side's pieces, as the scaling rules describe them.
struct Army {
  // B is the sum of BL and BD, the bishops on light and dark squares.
  int P, N, B, BL, BD, R, Q;
  int minors() const { return N + B; }
  int weight() const { return minors() + 2 * R + 4 * Q; }
  bool is(int n, int b, int r, int q) const { return N == n && B == b && R == r && Q == q; }
  // Exactly k minor pieces (any mix) besides the given rooks and queens.
  bool has(int minorCount, int r, int q) const { return minors() == minorCount && R == r && Q == q; }
  bool oneMinor() const { return has(1, 0, 0); }
};

// The share (in tenths) of an advantage of `own` over `opp` that counts.
// `blackRule`: the winning side is Black, whose two knights never win against
// a bare king, with or without White pawns.
int Weight(const Army& own, const Army& opp, bool blackRule) {
  // The rules are tried from the top and the first match decides, so specific pairings must stand
  // before the general tests on weight. A result of 10 leaves the advantage whole.
  const int W = own.weight(), B = opp.weight();
  if (own.P >= 2) return 10;
  if (own.P == 1) {
    if (own.oneMinor() && opp.oneMinor()) return 3;
    if (own.is(2, 0, 0, 0) && opp.oneMinor()) return opp.P ? 5 : 3;
    if (own.is(0, 0, 1, 0) && opp.oneMinor()) return 7;
    if (own.is(0, 0, 1, 0) && opp.is(0, 0, 1, 0)) return 8;
    if ((own.is(0, 0, 1, 0) || own.has(2, 0, 0)) && opp.has(2, 0, 0)) return 4;
    // Queen against queen also has equal weight, so this line must come before the next one to
    // give 7 rather than 5.
    if (W == 4 && opp.is(0, 0, 0, 1)) return 7;
    if (W == B && W >= 3) return opp.minors() ? 3 : 5;
    return 10;
  }
  if (W == 0) return 10;
  if (W == 1) return 0;  // a single minor piece
  if (W == 2) {
    // B counts pieces only, so the opponent may still have pawns here.
    if (B == 0) {
      if (own.is(2, 0, 0, 0)) return (opp.P && !blackRule) ? 3 : 0;
      return 10;  // bishop and knight, two bishops or a rook
    }
    if (own.is(0, 2, 0, 0) && opp.is(1, 0, 0, 0)) return 8;
    if (own.is(0, 0, 1, 0) && opp.is(1, 0, 0, 0)) return 2;
    if (opp.oneMinor()) return 1;
    if (B == 2) return 1;
    return 10;
  }
  if (W == 3) {
    if (own.has(1, 1, 0)) {  // rook and minor
      if (opp.is(0, 0, 1, 0)) return 1;
      if (own.B == 1) {
        if (opp.is(2, 0, 0, 0)) return 6;
        const bool otherColour = own.BL ? opp.BD == 1 : opp.BL == 1;
        if (opp.is(1, 1, 0, 0) && otherColour) return 7;
      }
      if (opp.has(2, 0, 0)) return 2;
    } else {  // three minors
      if (own.B == 2 && opp.is(0, 0, 1, 0)) return 7;
      if (own.N == 2 && opp.is(0, 0, 1, 0)) return 2;
      if (own.B == 2 && opp.is(2, 0, 0, 0)) return 4;
      if (opp.has(2, 0, 0)) return 2;
    }
    if (B == 3) return 2;
    return 10;
  }
  if (W == 4) {
    if (own.is(0, 0, 0, 1)) {
      if (opp.is(2, 0, 0, 0)) return 2;
      if (opp.is(1, 1, 0, 0)) return 8;
      if (opp.is(0, 2, 0, 0) || opp.is(0, 0, 1, 0)) return 7;
      if (B == 3 || B == 4) return 1;
    } else if (own.is(0, 0, 2, 0)) {
      if (opp.has(2, 0, 0)) return 7;
      if (B == 3) return 2;
      if (B == 4) return 1;
    } else if (own.has(2, 1, 0)) {
      if (opp.has(3, 0, 0)) return 2;
      if (opp.has(1, 1, 0)) return 3;
      if (B == 4) return 2;
    } else {  // four minors
      if (opp.has(3, 0, 0)) return 2;
      if (opp.has(1, 1, 0)) return 4;
      if (opp.is(0, 0, 0, 1)) return 8;
      if (B == 4) return 1;
    }
    return 10;
  }
  // The table allows at most one queen, two rooks and four minors a side, so the three groupings
  // below cover weight 5.
  if (W == 5) {
    if (own.has(1, 0, 1)) {  // queen and minor
      if (opp.is(0, 0, 2, 0)) return own.B ? 7 : 3;
      if (B == 4) return 2;
      if (B == 5) return 1;
    } else if (own.has(3, 1, 0)) {
      if (opp.has(2, 1, 0)) return 3;
      if (opp.is(0, 0, 2, 0)) return 7;
      if (opp.is(0, 0, 0, 1)) return 9;
      if (opp.has(4, 0, 0)) return 1;
      if (B == 5) return 2;
    } else if (own.has(1, 2, 0)) {
      if (opp.has(2, 1, 0)) return 2;
      if (opp.is(0, 0, 2, 0)) return 3;
      if (opp.has(4, 0, 0)) return 1;
      if (opp.is(0, 0, 0, 1)) return own.N ? 7 : 8;
      if (B == 5) return 1;
    }
    return 10;
  }
  if (W == 6) {
    if (own.is(0, 0, 1, 1)) {
      if (opp.has(2, 1, 0)) return 6;
      if (opp.is(0, 0, 2, 0)) return 3;
      if (opp.has(4, 0, 0)) return 2;
      if (B == 5 || B == 6) return 1;
    } else if (own.has(2, 0, 1)) {
      if (opp.has(4, 0, 0)) return 5;
      if (opp.has(3, 1, 0)) return 1;
      if (B == 5) return 2;
      if (B == 6) return 1;
    } else if (own.has(2, 2, 0)) {
      if (opp.has(1, 2, 0)) return 2;
      if (opp.has(3, 1, 0)) return 1;
      if (opp.has(1, 0, 1)) return 7;
      if (B == 6) return 1;
    } else if (own.has(4, 1, 0)) {
      if (opp.has(3, 1, 0)) return 2;
      if (opp.has(1, 2, 0)) return 3;
      if (opp.has(1, 0, 1)) return 9;
      // An opponent of weight 6 with a queen is left to the next two lines, which give 4 or 2.
      if (B == 6 && !opp.Q) return 1;
      if (opp.is(0, 0, 1, 1)) return 4;
      if (opp.has(2, 0, 1)) return 2;
    }
    return 10;
  }
  // W >= 7: by the difference in plain piece values.
  const int d = (3 * own.minors() + 5 * own.R + 9 * own.Q) - (3 * opp.minors() + 5 * opp.R + 9 * opp.Q);
  // Queen, rook and bishop against queen and rook is 17 to 14 points, so d is 3 and four tenths
  // count.
  return d <= 1 ? 1 : d == 2 ? 2 : d == 3 ? 4 : d == 4 ? 7 : 9;
}

// Packs four phase values into signed 16-bit lanes (phase 0 highest).
constexpr uint64 Lanes(sint64 a0, sint64 a8, sint64 a24, sint64 a32) {
  // The lanes are joined by addition, so a negative lane borrows from the one above. Whole words
  // can then be added or multiplied by a count, as long as each lane stays within 16 signed bits.
  return (uint64)(a0 * (1LL << 48) + a8 * (1LL << 32) + a24 * (1LL << 16) + a32);
}

// The four lanes back as signed numbers, undoing the borrow of each lower lane.
void Unpack(uint64 w, int out[4]) {
  // Lanes(0, 0, 5, -1) is 0x4FFFF: the lowest lane reads as -1, subtracting it gives 0x50000, and
  // the shift leaves 5. Starting from the top would read 4.
  for (int i = 3; i >= 0; i--) {
    const int lane = (sint16)(uint16)(w & 0xFFFF);
    out[i] = lane;
    w = (w - (uint64)(sint64)lane) >> 16;
  }
}

// The scale divides, so a larger one means a lower value: a pawn scale of 100 gives 125, 110, 90
// and 80 for phases 0, 8, 24 and 32. A scale of 0 or less drops the term instead of dividing by
// it.
uint64 Anchors(const uint64 numerators[4], sint64 scale) {
  if (scale <= 0) return 0;
  const uint64 s = (uint64)scale;
  return Lanes((sint64)(numerators[0] / s), (sint64)(numerators[1] / s), (sint64)(numerators[2] / s),
               (sint64)(numerators[3] / s));
}

// Serves both colours; only the order of the counts matters.
Army WhiteArmy(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ) { return {wP, wN, wB, wBL, wBD, wR, wQ}; }

}  // namespace

// The digits must keep the same order and radices as in CalculateMaterialValue. A count beyond its
// radix runs into the next digit: two white queens would read as one black queen, so such
// positions must not be looked up here. The full starting material gives 419903, the last entry.
int MaterialIndex(int wQ, int bQ, int wR, int bR, int wBL, int wBD, int bBL, int bBD, int wN, int bN, int wP,
                  int bP) {
  return wQ + 2 * bQ + 4 * wR + 12 * bR + 36 * wBL + 72 * wBD + 144 * bBL + 288 * bBD + 576 * wN + 1728 * bN +
         5184 * wP + 46656 * bP;
}

uint64 ComputeValue(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1,
                    int bB2, int bR, int bQ) {
  static const uint64 pawnNum[4] = {12500, 11000, 9000, 8000}, knightNum[4] = {106500, 96000, 84000, 79500},
                      bishopNum[4] = {111600, 100750, 91450, 86800}, rookNum[4] = {305000, 275000, 225000, 202500},
                      queenNum[4] = {1092500, 973750, 831250, 760000}, pairNum[4] = {2475, 2250, 1800, 1575};
  const uint64 pawn = Anchors(pawnNum, SETTINGS.pawn_scale), knight = Anchors(knightNum, SETTINGS.knight_scale),
               bishop = Anchors(bishopNum, SETTINGS.bishop_scale), rook = Anchors(rookNum, SETTINGS.rook_scale),
               queen = Anchors(queenNum, SETTINGS.queen_scale), pair = Anchors(pairNum, SETTINGS.bishop_pair_scale);
  // A negative count works because unsigned arithmetic wraps modulo 2^64, and Unpack recovers the
  // signs.
  auto times = [](sint64 n, uint64 lanes) { return (uint64)n * lanes; };
  // The integer halves give the pair bonus only to a side with two bishops.
  uint64 v = times(wP - bP, pawn) + times(wN - bN, knight) + times(wB - bB, bishop) + times(wR - bR, rook) +
             times(wQ - bQ, queen) + times(wB / 2 - bB / 2, pair);
  const uint64 rookPair = Lanes(32, 28, 20, 16), majors = Lanes(16, 14, 10, 8), minorMajority = Lanes(5, 10, 15, 20);
  if (wR == 2) v -= rookPair;
  if (bR == 2) v += rookPair;
  if (wR + wQ >= 2) v -= majors;
  if (bR + bQ >= 2) v += majors;
  const int wMinor = wN + wB, bMinor = bN + bB;
  if (wMinor > bMinor) v += minorMajority;
  if (bMinor > wMinor) v -= minorMajority;
  // Rooks lose and knights gain with each own pawn above five, and the reverse below. With eight
  // pawns, White's two rooks get -6 * 5 = -30 at phase 32, and its two knights 6 * 5 = 30 at phase
  // 0.
  v += times((bP - 5) * bR - (wP - 5) * wR, Lanes(0, 2, 4, 5));
  v += times((wP - 5) * wN - (bP - 5) * bN, Lanes(5, 4, 2, 0));
  return v;
}

int WhiteWeight(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
                int bR, int bQ) {
  return Weight(WhiteArmy(wP, wN, wB, wBL, wBD, wR, wQ), WhiteArmy(bP, bN, bB, bB1, bB2, bR, bQ), false);
}

// Swaps the armies, so that Black is the side whose advantage is weighed.
int BlackWeight(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
                int bR, int bQ) {
  return Weight(WhiteArmy(bP, bN, bB, bB1, bB2, bR, bQ), WhiteArmy(wP, wN, wB, wBL, wBD, wR, wQ), true);
}

// The evaluation is multiplied by the token and divided by 128, so 128 leaves it unchanged. With m
// the larger pawn count, opposite bishops and four pawns give 48 + 16 = 64, half the score, while
// a pawn ending with two gives 192 - 16 = 176. No result exceeds 192, so it fits the uint8 entry.
int InitTokens(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
               int bR, int bQ) {
  const Army w = WhiteArmy(wP, wN, wB, wBL, wBD, wR, wQ), b = WhiteArmy(bP, bN, bB, bB1, bB2, bR, bQ);
  const int m = wP > bP ? wP : bP;
  auto both = [&](int n, int bi, int r, int q) { return w.is(n, bi, r, q) && b.is(n, bi, r, q); };
  const bool oppositeBishops = (wBL && bB2) || (wBD && bB1);
  if (both(0, 0, 0, 1)) return 112 + m;
  if (both(0, 0, 1, 0)) return 96 + 2 * m;
  if (both(0, 1, 0, 0)) return oppositeBishops ? 48 + 4 * m : 120 + 2 * m;
  if (both(1, 0, 0, 0)) return 128 + m;
  if (both(0, 0, 0, 0)) return 192 - 8 * m;
  if (both(0, 1, 1, 0) && oppositeBishops) return 112 + m;
  return 128;
}

int InitFlags(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
              int bR, int bQ) {
  const Army w = WhiteArmy(wP, wN, wB, wBL, wBD, wR, wQ), b = WhiteArmy(bP, bN, bB, bB1, bB2, bR, bQ);
  const bool fewPawns = wP <= 4 && bP <= 4;
  int flags = 0;
  // A lone minor piece earns this bit only when one of the sides has more than four pawns.
  if (w.weight() && !(w.oneMinor() && fewPawns)) flags |= FlagWhitePieces;
  if (b.weight() && !(b.oneMinor() && fewPawns)) flags |= FlagBlackPieces;
  if (w.oneMinor()) flags |= FlagWhiteLoneMinor;
  if (b.oneMinor()) flags |= FlagBlackLoneMinor;
  if (!wP && !bP && ((w.is(1, 1, 0, 0) && !b.weight()) || (b.is(1, 1, 0, 0) && !w.weight())))
    flags |= FlagBishopKnightMate;
  // The ending codes share one three-bit field, where two codes would merge into a third, so the
  // else chain sets at most one.
  auto both = [&](int n, int bi, int r, int q) { return w.is(n, bi, r, q) && b.is(n, bi, r, q); };
  if (both(0, 0, 0, 1))
    flags |= EndingQueens;
  else if (both(0, 0, 1, 0))
    flags |= EndingRooks;
  else if (both(0, 1, 0, 0))
    flags |= ((wBL && bB1) || (wBD && bB2)) ? EndingSameBishops : EndingOppositeBishops;
  else if (both(1, 0, 0, 0))
    flags |= EndingKnights;
  else if ((w.is(1, 0, 0, 0) && b.is(0, 1, 0, 0)) || (w.is(0, 1, 0, 0) && b.is(1, 0, 0, 0)))
    flags |= EndingKnightBishop;
  else if (wP + bP == 1 && !wR && !wQ && !bQ && !wN && !bN && !wB && !bB)
    flags |= EndingSinglePawn;
  return flags;
}

void CalculateMaterialValue(int c) {
  int rest = c;
  auto digit = [&](int radix) {
    int d = rest % radix;
    rest /= radix;
    return d;
  };
  // The initialisers run from left to right and each takes one digit off, so this order must
  // mirror MaterialIndex.
  const int wQ = digit(2), bQ = digit(2), wR = digit(3), bR = digit(3), wBL = digit(2), wBD = digit(2),
            bBL = digit(2), bBD = digit(2), wN = digit(3), bN = digit(3), wP = digit(9), bP = digit(9);
  const int wB = wBL + wBD, bB = bBL + bBD;
  // Full material makes 12 + 12 + 8 = 32, the last anchor.
  const int phase = 3 * (wR + bR) + 6 * (wQ + bQ) + wN + wB + bN + bB;
  int A[4];
  Unpack(ComputeValue(wP, wN, wB, wBL, wBD, wR, wQ, bP, bN, bB, bBL, bBD, bR, bQ), A);
  int value;
  // Interpolates between the neighbouring anchors: phase 12 gives (A[1] * 12 + A[2] * 4) / 16.
  if (phase < 8)
    value = (A[0] * (8 - phase) + A[1] * phase) / 8;
  else if (phase <= 23)
    value = (A[1] * (24 - phase) + A[2] * (phase - 8)) / 16;
  else
    value = (A[2] * (32 - phase) + A[3] * (phase - 24)) / 8;
  // At most one of these two lines acts, because a weight never turns the sign.
  if (value > 0) value = value * WhiteWeight(wP, wN, wB, wBL, wBD, wR, wQ, bP, bN, bB, bBL, bBD, bR, bQ) / 10;
  if (value < 0) value = value * BlackWeight(wP, wN, wB, wBL, wBD, wR, wQ, bP, bN, bB, bBL, bBD, bR, bQ) / 10;
  typeMATERIAL& e = MATERIAL[c];
  e.Value = (sint16)value;
  e.token = (uint8)InitTokens(wP, wN, wB, wBL, wBD, wR, wQ, bP, bN, bB, bBL, bBD, bR, bQ);
  e.flags = (uint8)InitFlags(wP, wN, wB, wBL, wBD, wR, wQ, bP, bN, bB, bBL, bBD, bR, bQ);
}

void InitMaterialValue() {
  for (int c = 0; c < MATERIAL_TABLE_SIZE; c++) CalculateMaterialValue(c);
}
