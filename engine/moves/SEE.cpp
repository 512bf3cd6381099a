#include "moves/SEE.h"

namespace {

// Exchange values by piece code; the king's value only makes a king move expensive.
constexpr int Value[16] = {0, 100, 325, 12345678, 325, 325, 500, 975,
                           0, 100, 325, 12345678, 325, 325, 500, 975};

// Swap-loop values in capture order: pawn, knight, bishop, rook, queen, king.
constexpr int SwapValue[6] = {100, 325, 325, 500, 975, 0};
constexpr int THEIR_KING_VALUE = 12345, OUR_KING_VALUE = 23456;

}  // namespace

template <Color Us> uint8 SEE(typePOS* POSITION, uint32 move) {
  using S = Side<Us>;
  using O = Side<S::them>;
  typePOS* const P = POSITION;
  const int fr = FROM(move), to = TO(move);
  const typeDYNAMIC* D = P->DYN;
  const uint64* bb = P->bitboard;

  // Their pieces pinned against their king by one of our sliders do not defend,
  // unless the pinning slider is the piece that moves or the destination lies
  // on the pin line.
  const uint64 pinShield = S::white ? D->wXray : D->bXray;
  const uint8* pinner = S::white ? P->XRAYw : P->XRAYb;
  const int theirKing = S::white ? P->bKsq : P->wKsq;
  uint64 excluded = 0;
  for (uint64 b = pinShield & bb[O::OCC]; b; BitClear(b)) {
    int s = BSF(b);
    if (pinner[s] != fr && LINE[s][to] != LINE[s][theirKing]) excluded |= SqSet[s];
  }

  const uint64 theirPawnsOn = (S::white ? AttPb[to] : AttPw[to]) & bb[O::P] & ~excluded;
  const uint64 ourPawnsOn = (S::white ? AttPw[to] : AttPb[to]) & bb[S::P];
  const uint64 theirBishops = bb[O::BL] | bb[O::BD];
  const int d = Value[P->sq[fr]] - Value[P->sq[to]];
  if (d > 100 && theirPawnsOn) return 0;
  if (d > 325 && (AttN[to] & bb[O::N] & ~excluded)) return 0;
  if (d > 325 && (AttB(P, to) & theirBishops & ~excluded)) return 0;

  // Occupancy with the moving piece lifted, so that a slider behind it joins in.
  uint64 occBW = P->OccupiedBW & SqClear[fr], occL90 = P->OccupiedL90 & ClearL90[fr];
  uint64 occL45 = P->OccupiedL45 & ClearL45[fr], occR45 = P->OccupiedR45 & ClearR45[fr];
  const uint64 diagSliders = bb[wEnumBL] | bb[wEnumBD] | bb[wEnumQ] | bb[bEnumBL] | bb[bEnumBD] | bb[bEnumQ];
  const uint64 orthoSliders = bb[wEnumR] | bb[wEnumQ] | bb[bEnumR] | bb[bEnumQ];
  const uint64 gone = SqSet[fr] | SqSet[to];

  uint64 attackers = ourPawnsOn | theirPawnsOn | (AttN[to] & (bb[wEnumN] | bb[bEnumN])) |
                     (BishopAttacks(to, occL45, occR45) & diagSliders) |
                     (RookAttacks(to, occBW, occL90) & orthoSliders) | (AttK[to] & (bb[wEnumK] | bb[bEnumK]));
  attackers &= ~(gone | excluded);
  uint64 used = gone;

  // Takes the least valuable attacker of one side off the board: its swap
  // value, or -1 when that side has no attacker left (5 marks the king).
  auto takeLeast = [&](const int* codes) -> int {
    for (int k = 0; k < 6; k++) {
      uint64 a = attackers & (k == 2 ? bb[codes[2]] | bb[codes[2] + 1] : bb[codes[k]]);
      if (!a) continue;
      const int s = BSF(a);
      attackers &= SqClear[s];
      used |= SqSet[s];
      if (k >= 2 && k <= 4) {
        occBW &= SqClear[s], occL90 &= ClearL90[s], occL45 &= ClearL45[s], occR45 &= ClearR45[s];
        attackers |= ((BishopAttacks(to, occL45, occR45) & diagSliders) |
                      (RookAttacks(to, occBW, occL90) & orthoSliders)) &
                     ~used & ~excluded;
      }
      return k;
    }
    return -1;
  };
  static constexpr int ourCodes[6] = {S::P, S::N, S::BL, S::R, S::Q, S::K};
  static constexpr int theirCodes[6] = {O::P, O::N, O::BL, O::R, O::Q, O::K};

  int g = Value[P->sq[to]] - Value[P->sq[fr]];
  for (;;) {
    const int b = takeLeast(theirCodes);
    if (b < 0) return 1;
    const int g1 = g + (b == 5 ? THEIR_KING_VALUE : SwapValue[b]);
    if (g1 < -60) return 0;
    const int w = takeLeast(ourCodes);
    if (w < 0) return 0;
    int wv = SwapValue[w];
    if (w == 5) {
      if (g1 > 6174) return 1;
      wv = OUR_KING_VALUE;
    }
    g = g1 - wv;
    if (g >= -60) return 1;
  }
}

template uint8 SEE<WHITE>(typePOS*, uint32);
template uint8 SEE<BLACK>(typePOS*, uint32);
