// Quiet-move counts: the legal moves of the side to move that capture nothing
// and do not promote, the counters of the retrograde analysis.
#include "Tarno_gen.h"
#include "mobility.h"

namespace {

// Whether Them attacks square t once the square `via` is emptied (the own king
// stepping away no longer shields the squares behind it).
template <Color Them> bool AttaccoSenza(const typePOS* P, int t, int via) {
  using T = Side<Them>;
  const uint64* B = P->bitboard;
  const uint64 pedoni = T::white ? AttPw[t] : AttPb[t];
  if ((AttN[t] & B[T::N]) || (AttK[t] & B[T::K]) || (pedoni & B[T::P])) return true;
  const uint64 bw = P->OccupiedBW & SqClear[via], l90 = P->OccupiedL90 & ClearL90[via];
  const uint64 l45 = P->OccupiedL45 & ClearL45[via], r45 = P->OccupiedR45 & ClearR45[via];
  return (RookAttacks(t, bw, l90) & (B[T::R] | B[T::Q])) ||
         (BishopAttacks(t, l45, r45) & (B[T::BL] | B[T::BD] | B[T::Q]));
}

// The men of Them that give check to the king on k.
template <Color Them> uint64 Scacchi(const typePOS* P, int k) {
  using T = Side<Them>;
  const uint64* B = P->bitboard;
  const uint64 pedoni = T::white ? AttPw[k] : AttPb[k];
  return (AttN[k] & B[T::N]) | (AttK[k] & B[T::K]) | (pedoni & B[T::P]) | (AttR(P, k) & (B[T::R] | B[T::Q])) |
         (AttB(P, k) & (B[T::BL] | B[T::BD] | B[T::Q]));
}

template <Color Us> uint32 CountT(typePOS* P, uint64* ep) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  using T = Side<Them>;
  typeDYNAMIC* D = P->DYN;
  const int k = S::white ? P->wKsq : P->bKsq;
  const uint64 scacchi = Scacchi<Them>(P, k);
  (S::white ? D->wKcheck : D->bKcheck) = scacchi;
  *ep = 0;
  if (POPCNT(scacchi) >= 3) {
    *ep = ~0ULL;
    return 0;
  }
  const uint64 vuote = ~P->OccupiedBW;
  uint32 n = 0;
  for (uint64 b = AttK[k] & vuote; b; BitClear(b))
    if (!AttaccoSenza<Them>(P, BSF(b), k)) n++;
  if (POPCNT(scacchi) >= 2) return n;

  uint64 ammessi = vuote;
  if (scacchi) {
    const int c = BSF(scacchi);
    const int pz = P->sq[c];
    if (pz == T::N || pz == T::P) return n;  // no quiet move blocks a knight or pawn
    ammessi &= INTERPOSE[k][c] & SqClear[c];
  }
  // Pinned men keep to the line between their king and the pinner.
  uint64 inchiodati = 0;
  uint64 linea[64];
  const uint64 lunghi = (P->bitboard[T::R] | P->bitboard[T::Q]) & ORTHO[k];
  const uint64 diag = (P->bitboard[T::BL] | P->bitboard[T::BD] | P->bitboard[T::Q]) & DIAG[k];
  for (uint64 b = lunghi | diag; b; BitClear(b)) {
    const int s = BSF(b);
    const uint64 fra = INTERPOSE[k][s] & SqClear[s];
    const uint64 in_mezzo = fra & P->OccupiedBW;
    if (POPCNT(in_mezzo) == 1 && (in_mezzo & P->bitboard[S::OCC])) {
      inchiodati |= in_mezzo;
      linea[BSF(in_mezzo)] = fra;
    }
  }
  auto bersagli = [&](int s, uint64 att) {
    uint64 t = att & ammessi;
    if (inchiodati & SqSet[s]) t &= linea[s];
    return t;
  };
  for (uint64 b = P->bitboard[S::N]; b; BitClear(b)) n += POPCNT(bersagli(BSF(b), AttN[BSF(b)]));
  for (uint64 b = Bishops<Us>(P); b; BitClear(b)) n += POPCNT(bersagli(BSF(b), AttB(P, BSF(b))));
  for (uint64 b = P->bitboard[S::R]; b; BitClear(b)) n += POPCNT(bersagli(BSF(b), AttR(P, BSF(b))));
  for (uint64 b = P->bitboard[S::Q]; b; BitClear(b)) n += POPCNT(bersagli(BSF(b), AttQ(P, BSF(b))));
  for (uint64 b = P->bitboard[S::P]; b; BitClear(b)) {
    const int s = BSF(b);
    if (S::relRank(RANK_OF(s)) >= 6) continue;
    const int u = s + S::push;
    if (!(vuote & SqSet[u])) continue;
    n += POPCNT(bersagli(s, SqSet[u]));
    if (S::relRank(RANK_OF(s)) == 1 && (vuote & SqSet[u + S::push])) {
      const uint64 d = bersagli(s, SqSet[u + S::push]);
      n += POPCNT(d);
      *ep |= d;
    }
  }
  return n;
}

}  // namespace

uint32 CountWhite(typePOS* POSITION, uint64* ep) { return CountT<WHITE>(POSITION, ep); }
uint32 CountBlack(typePOS* POSITION, uint64* ep) { return CountT<BLACK>(POSITION, ep); }
