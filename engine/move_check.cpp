/*
 * Decides in two stages whether a move is legal. PseudoLegal tests it against the board: right
 * colour, a path the piece can take, a fitting special flag, and for castling the rights and
 * attacked squares. GameMoveIsLegal then makes the move on the real position, refreshes the attack
 * maps, looks for a check on the mover's king and takes the move back, so Make and Undo must stay
 * paired.
 */
#include "move_check.h"

#include "make_move.h"
#include "mobility.h"

namespace {

template <Color Us> bool PseudoLegal(typePOS* P, uint32 move) {
  using S = Side<Us>;
  const int fr = FROM(move), to = TO(move), piece = P->sq[fr], target = P->sq[to];
  if (!piece || (piece >= 8) != !S::white) return false;
  if (target && (target >= 8) == !S::white) return false;
  if ((target & 7) == wEnumK) return false;
  const uint32 sp = SPECIAL(move);
  const bool lastRank = RANK_OF(to) == (S::white ? 7 : 0);
  if (IsPromotion(move) && (piece != S::P || !lastRank)) return false;
  switch (piece - S::off) {
    case wEnumP: {
      // Reaching the last rank and promoting must go together, so a plain push to that rank is
      // refused.
      if (lastRank != IsPromotion(move) || sp == FlagCastling) return false;
      if (sp == FlagEP) return P->DYN->ep == to && ((S::white ? AttPw[to] : AttPb[to]) & SqSet[fr]);
      if (FILE_OF(fr) == FILE_OF(to)) {
        if (target) return false;
        if (to == fr + S::push) return true;
        return to == fr + 2 * S::push && RANK_OF(fr) == (S::white ? 1 : 6) && !P->sq[fr + S::push];
      }
      return target && ((S::white ? AttPw[to] : AttPb[to]) & SqSet[fr]);
    }
    case wEnumN:
      return sp == 0 && (AttN[fr] & SqSet[to]);
    case wEnumBL:
    case wEnumBD:
      return sp == 0 && (AttB(P, fr) & SqSet[to]);
    case wEnumR:
      return sp == 0 && (AttR(P, fr) & SqSet[to]);
    case wEnumQ:
      return sp == 0 && (AttQ(P, fr) & SqSet[to]);
    default: {  // king
      if (sp == 0) return AttK[fr] & SqSet[to];
      if (sp != FlagCastling || fr != S::rel(E1)) return false;
      // The castling tests read the enemy attack map, which Mobility fills for this position.
      Mobility(P);
      const uint64 enemy = S::white ? P->DYN->bAtt : P->DYN->wAtt;
      if (enemy & SqSet[fr]) return false;
      if (to == S::rel(G1))
        return (P->DYN->oo & (S::white ? WhiteOO : BlackOO)) && !P->sq[S::rel(F1)] && !P->sq[S::rel(G1)] &&
               !(enemy & (SqSet[S::rel(F1)] | SqSet[S::rel(G1)]));
      // The b-file square must be empty but may be attacked, since the king does not cross it.
      if (to == S::rel(C1))
        return (P->DYN->oo & (S::white ? WhiteOOO : BlackOOO)) && !P->sq[S::rel(B1)] &&
               !P->sq[S::rel(C1)] && !P->sq[S::rel(D1)] && !(enemy & (SqSet[S::rel(C1)] | SqSet[S::rel(D1)]));
      return false;
    }
  }
}

}  // namespace

bool GameMoveIsLegal(typePOS* POSITION, uint32 move) {
  bool ok = POSITION->wtm ? PseudoLegal<WHITE>(POSITION, move) : PseudoLegal<BLACK>(POSITION, move);
  if (!ok) return false;
  // Read before Make, since the check test must concern the side that moved.
  const bool white = POSITION->wtm;
  Make(POSITION, move);
  Mobility(POSITION);
  const bool ownKingAttacked = white ? POSITION->DYN->wKcheck != 0 : POSITION->DYN->bKcheck != 0;
  Undo(POSITION, move);
  return !ownKingAttacked;
}
