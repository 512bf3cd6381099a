/*
 * Rebuilds the current ply record's attack maps, checkers and x-ray blockers from the piece
 * bitboards and the occupancy words, which must already agree. Each side's map starts from its
 * king's attacks, then one template shared by both colours ORs in the other pieces through
 * references.
 */
#include "mobility.h"

namespace {

// Attacks, checks and x-ray blockers of the pieces of one side against the
// other king. Pawns come last, as the maps are defined.
template <Color Us> void SideAttacks(typePOS* P, uint64& att, uint64& check, uint64& xray, uint8* XRAY) {
  using S = Side<Us>;
  const int kSq = S::white ? P->bKsq : P->wKsq;
  const uint64 king = SqSet[kSq];
  const uint64 kingDiag = AttB(P, kSq), kingOrtho = AttR(P, kSq);
  uint64 b;
  for (b = P->bitboard[S::N]; b; BitClear(b)) {
    int s = BSF(b);
    att |= AttN[s];
    if (AttN[s] & king) check |= SqSet[s];
  }
  auto slider = [&](int s, uint64 A, uint64 line, uint64 kingRays) {
    att |= A;
    if (A & king) {
      check |= SqSet[s];
    } else if (line & king) {
      // Both rays end at the first piece met, so they overlap only when exactly one piece, of
      // either colour, stands between. Bishop a1, king h8, lone piece d4: X is d4 and XRAY[D4]
      // becomes 0 (a1). A second piece on f6 leaves X empty.
      uint64 X = A & kingRays;
      xray |= X;
      if (X) XRAY[BSF(X)] = (uint8)s;
    }
  };
  for (b = Bishops<Us>(P); b; BitClear(b)) {
    int s = BSF(b);
    slider(s, AttB(P, s), DIAG[s], kingDiag);
  }
  for (b = P->bitboard[S::R]; b; BitClear(b)) {
    int s = BSF(b);
    slider(s, AttR(P, s), ORTHO[s], kingOrtho);
  }
  for (b = P->bitboard[S::Q]; b; BitClear(b)) {
    int s = BSF(b);
    uint64 d = AttB(P, s), o = AttR(P, s);
    att |= d | o;
    if ((d | o) & king) {
      check |= SqSet[s];
    } else if (DIAG[s] & king) {
      // Pairs diagonals with diagonals only; rook attacks would add crossing squares off the line.
      uint64 X = d & kingDiag;
      xray |= X;
      if (X) XRAY[BSF(X)] = (uint8)s;
    } else if (ORTHO[s] & king) {
      uint64 X = o & kingOrtho;
      xray |= X;
      if (X) XRAY[BSF(X)] = (uint8)s;
    }
  }
  const uint64 pawns = P->bitboard[S::P];
  // Without the edge-file mask, a White pawn on a2 (8 + 7 = 15) would attack h2.
  const uint64 left = S::white ? (pawns & ~FileArray[0]) << 7 : (pawns & ~FileArray[0]) >> 9;
  const uint64 right = S::white ? (pawns & ~FileArray[7]) << 9 : (pawns & ~FileArray[7]) >> 7;
  att |= left | right;
  check |= pawns & (S::white ? AttPw[kSq] : AttPb[kSq]);
}

}  // namespace

void Mobility(typePOS* POSITION) {
  typeDYNAMIC* D = POSITION->DYN;
  // XRAYw and XRAYb are not cleared, so an entry counts only where its mask bit is set.
  D->wXray = D->bXray = 0;
  D->wAtt = AttK[POSITION->wKsq];
  D->bKcheck = (D->wAtt & SqSet[POSITION->bKsq]) ? SqSet[POSITION->wKsq] : 0;
  D->bAtt = AttK[POSITION->bKsq];
  D->wKcheck = (D->bAtt & SqSet[POSITION->wKsq]) ? SqSet[POSITION->bKsq] : 0;
  SideAttacks<WHITE>(POSITION, D->wAtt, D->bKcheck, D->wXray, POSITION->XRAYw);
  SideAttacks<BLACK>(POSITION, D->bAtt, D->wKcheck, D->bXray, POSITION->XRAYb);
}
