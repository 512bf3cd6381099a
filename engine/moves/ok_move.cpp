/*
 * Tests a move word against the board as it stands now, since the pieces it was made for may have
 * moved or gone. OkT checks origin and destination first, settles pawn moves completely, then
 * castling through CastlingOK, and last the other pieces by their attack sets. Castling and king
 * moves read the opponent's attack map, which must already be filled for this ply.
 */
#include "moves/ok_move.h"

namespace {

// Castling of the side: the right, the empty squares between king and rook and
// the squares the king crosses unattacked.
template <Color Us> bool CastlingOK(const typePOS* P, int fr, int to) {
  using S = Side<Us>;
  const typeDYNAMIC* D = P->DYN;
  const uint64 theirAtt = S::white ? D->bAtt : D->wAtt;
  if (fr != S::rel(E1)) return false;
  if (to == S::rel(G1)) {
    const uint64 path = SqSet[S::rel(F1)] | SqSet[S::rel(G1)];
    return (D->oo & (S::white ? WhiteOO : BlackOO)) && !(P->OccupiedBW & path) && !(theirAtt & path);
  }
  if (to == S::rel(C1)) {
    const uint64 path = SqSet[S::rel(B1)] | SqSet[S::rel(C1)] | SqSet[S::rel(D1)];
    // The square next to the rook must be empty but may be attacked, because the king does not
    // cross it; hence two masks.
    const uint64 crossed = SqSet[S::rel(C1)] | SqSet[S::rel(D1)];
    return (D->oo & (S::white ? WhiteOOO : BlackOOO)) && !(P->OccupiedBW & path) && !(theirAtt & crossed);
  }
  return false;
}

}  // namespace

template <Color Us> bool OkT(const typePOS* P, uint32 move) {
  using S = Side<Us>;
  const int fr = FROM(move), to = TO(move);
  const int pi = P->sq[fr], c = P->sq[to];
  const uint32 flag = SPECIAL(move);
  // This also drops an empty origin and one that now holds an opposing piece.
  if (pi < S::P || pi > S::Q) return false;
  const bool theirs = c >= S::theirOff + wEnumP && c <= S::theirOff + wEnumQ;
  if (c && (!theirs || c == S::theirOff + wEnumK)) return false;
  if (pi == S::P) {
    const bool last = RANK_OF(to) == S::relRank(7);
    // A pawn move carries a promotion code exactly when it ends on the last rank.
    if (last != IsPromotion(move)) return false;
    const bool diagonal = ((S::white ? AttPw[to] : AttPb[to]) & SqSet[fr]) != 0;
    if (flag == FlagEP) return to == P->DYN->ep && diagonal;
    if (flag && !last) return false;
    if (diagonal) return theirs;
    if (to == fr + S::push) return !c;
    if (to == fr + 2 * S::push) return RANK_OF(fr) == S::relRank(1) && !P->sq[fr + S::push] && !c;
    return false;
  }
  // Only pawns carry special codes, and only the king castles.
  if (flag == FlagCastling) return pi == S::K && CastlingOK<Us>(P, fr, to);
  if (flag) return false;
  switch (pi - S::off) {
    case wEnumN:
      return (AttN[fr] & SqSet[to]) != 0;
    case wEnumBL:
    case wEnumBD:
      // Slider attacks follow the current occupancy, so a piece in between rejects the move.
      return (AttB(P, fr) & SqSet[to]) != 0;
    case wEnumR:
      return (AttR(P, fr) & SqSet[to]) != 0;
    case wEnumQ:
      return (AttQ(P, fr) & SqSet[to]) != 0;
    default: {  // king
      const uint64 theirAtt = S::white ? P->DYN->bAtt : P->DYN->wAtt;
      return (AttK[fr] & SqSet[to] & ~theirAtt) != 0;
    }
  }
}

template bool OkT<WHITE>(const typePOS*, uint32);
template bool OkT<BLACK>(const typePOS*, uint32);
