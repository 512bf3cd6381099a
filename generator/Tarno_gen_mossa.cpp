// Un-move generation: the predecessors of a decoded position, given directly as
// position numbers of the other base.
#include "Tarno_gen.h"
#include "Tarno_calcolo.h"
#include "Tarno_gen_gruppi.h"
#include "mobility.h"

#include <algorithm>

namespace {

// Slot value of a square (pawns counted from a2).
inline uint32 Valore(uint8 code, int s) { return Gruppi::pedone(code) ? (uint32)s - 8 : (uint32)s; }

// Change of the position number when the man of slot i goes from square da to
// square a; the squares of the slots come from sq (reflected when rifletti).
uint64 Delta(const tipo_fPOS* F, int i, int da, int a, bool rifletti) {
  const uint8 code = F->pi[i];
  // Slots outside any group contribute their own value times the weight. The subtraction is
  // unsigned, so a move to a lower square wraps around, and adding the result to a position number
  // still lands right: from 10 to 3 with weight 64 gives minus 448 modulo 2^64.
  if (!F->rip[i]) return ((uint64)Valore(code, a) - Valore(code, da)) * F->m[i];
  // rip_ai counts from 1, so slot 2 with place 2 belongs to a group starting at slot 1.
  const int g = i - F->rip_ai[i] + 1, d = F->rip[i];
  uint32 x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0};
  for (int c = g; c < g + d; c++) {
    // Only the squares read from sq are reflected here; the caller must pass da and a already
    // reflected. For a grouped man da is not read, as the old square comes from sq.
    const int s = rifletti ? lanc_diag[F->sq[c]] : F->sq[c];
    x[c] = y[c] = Valore(code, s);
  }
  y[i] = Valore(code, a);
  uint64 vx, vy;
  switch (d) {
    case 2: vx = STESSO2[x[g]][x[g + 1]], vy = STESSO2[y[g]][y[g + 1]]; break;
    case 3: vx = STESSO3[x[g]][x[g + 1]][x[g + 2]], vy = STESSO3[y[g]][y[g + 1]][y[g + 2]]; break;
    default:
      // Four equal men fill all the slots, so the group starts at slot 0.
      vx = STESSO4[x[0]][x[1]][x[2]][x[3]], vy = STESSO4[y[0]][y[1]][y[2]][y[3]];
      break;
  }
  return (vy - vx) * F->m[i];
}

// Squares reached along a ray up to (not including) the first occupied one.
inline uint64 Su(const uint64* R, int s, uint64 occ) {
  const uint64 r = R[s], b = r & occ;
  // For rays of rising square numbers the nearest blocker is the lowest bit. Removing its own ray
  // and the blocker itself leaves the empty squares before it: from 0 northwards with 24 occupied,
  // 8 and 16 remain.
  return b ? r & ~R[BSF(b)] & ~(b & -b) : r;
}
inline uint64 Giu(const uint64* R, int s, uint64 occ) {
  const uint64 r = R[s], b = r & occ;
  // On rays of falling square numbers the nearest blocker is the highest bit.
  return b ? r & ~R[BSR(b)] & ~SqSet[BSR(b)] : r;
}
uint64 Torre(int s, uint64 occ) {
  return Su(RAGGIO_N, s, occ) | Su(RAGGIO_E, s, occ) | Giu(RAGGIO_S, s, occ) | Giu(RAGGIO_O, s, occ);
}
uint64 Alfiere(int s, uint64 occ) {
  return Su(RAGGIO_NE, s, occ) | Su(RAGGIO_NO, s, occ) | Giu(RAGGIO_SE, s, occ) | Giu(RAGGIO_SO, s, occ);
}

}  // namespace

void mossaPROCi(int sq, int b, int i, tipo_fPOS* F, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB, int simm,
                tipoINDICE INDICE) {
  const uint64 n = F->ind + Delta(F, i, sq, b, false);
  INDICE(F->re_fetta, n, sinTTB, desTTB, F->filo);
  if (F->Double != ~0ULL) {
    const uint64 g = F->Double + Delta(F, i, lanc_diag[sq], lanc_diag[b], true);
    if (!(simm && g == n)) INDICE(F->re_fetta, g, sinTTB, desTTB, F->filo);
  }
}

void iMOSSA_PEDONE(int sq, int b, int i, tipo_fPOS* F, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB,
                   tipoINDICE INDICE) {
  INDICE(F->re_fetta, F->ind + Delta(F, i, sq, b, false), sinTTB, desTTB, F->filo);
}

void iMOSSA_RE(uint64 TARGA, tipo_fPOS* F, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB, int simm,
               tipoINDICE INDICE) {
  // The men stay where they are and bK is already where the other base wants
  // it (its files a-d; pawnless, in the a1-d1-d4 triangle), so no symmetry
  // moves the men: every target keeps the placement's number F->ind, but for a
  // pawnless one above the diagonal when bK is on it, which reflects the board
  // and takes the reflected number; with both kings on the diagonal the
  // reflected placement is the twin.
  const bool pedone = desTTB->PEDONE;
  const bool bK_diag = !pedone && RANK_OF(F->bK) == FILE_OF(F->bK);
  for (; TARGA; BitClear(TARGA)) {
    const int b = BSF(TARGA);
    if (simm && !AMMET[F->wK][b]) continue;
    uint64 ind = F->ind, Double = ~0ULL;
    int rf;
    if (pedone) {
      rf = RE_pedone[b][F->bK];
    } else if (!bK_diag || RANK_OF(b) < FILE_OF(b)) {
      rf = RE_normale[b][F->bK];
    } else if (RANK_OF(b) == FILE_OF(b)) {
      rf = RE_normale[b][F->bK];
      Double = F->riflesso;
    } else {
      rf = RE_normale[lanc_diag[b]][F->bK];
      ind = F->riflesso;
    }
    if (rf < 0) continue;
    INDICE((uint64)rf, ind, sinTTB, desTTB, F->filo);
    if (Double != ~0ULL && !(simm && Double == ind)) INDICE((uint64)rf, Double, sinTTB, desTTB, F->filo);
  }
}

int ep_risposta(typePOS* P, int s, LettoreValori* L) {
  int peggiore = 0;
  for (int d : {-1, 1}) {
    const int c = s + d;
    if (FILE_OF(s) + d < 0 || FILE_OF(s) + d > 7 || P->sq[c] != bEnumP) continue;
    const uint32 m = MakeMoveWord(c, s - 8, FlagEP);
    MakeBlack(P, m);
    if (!Attacca<WHITE>(P, P->bKsq)) peggiore = std::max(peggiore, sonda_valore(P, L));
    UndoBlack(P, m);
  }
  return peggiore;
}

int ep_valore(const tipo_fPOS* F, int s) {
  typeDYNAMIC stack[4] = {};
  typePOS P;
  P.DYN = P.DYN_ROOT = stack;
  pos_imposta(&P, F->pi, F->sq, F->wK, F->bK, 0);
  return ep_risposta(&P, s, F->filo ? F->filo->lettore : nullptr);
}

void genera_predecessori(tipo_fPOS* F, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB, int simm,
                         int ep_rifiuto, tipoINDICE INDICE) {
  const uint64 occ = F->Occupied;
  for (int i = 0; i < 4; i++) {
    const uint8 code = F->pi[i];
    // Codes from 8 up are Black's men, which did not make the last move.
    if (!code || code >= 8) continue;
    const int s = F->sq[i];
    if (code == tbP) {
      if (RANK_OF(s) < 2 || (occ & SqSet[s - 8])) continue;
      iMOSSA_PEDONE(s, s - 8, i, F, sinTTB, desTTB, INDICE);
      // A double step needs both squares behind the pawn empty: from 28, square 20 was tested
      // above and 12 is tested here.
      if (RANK_OF(s) != 3 || (occ & SqSet[s - 16])) continue;
      const uint64 accanto = (FILE_OF(s) > 0 ? SqSet[s - 1] : 0) | (FILE_OF(s) < 7 ? SqSet[s + 1] : 0);
      // The cheap neighbour test avoids setting up a position for most pawns. With ep_rifiuto 2, a
      // reply leaving the mover a draw or loss drops the double step, while a win (1) or no legal
      // capture (0) keeps it.
      if (ep_rifiuto && (accanto & F->PawnOnFourth) && ep_valore(F, s) >= ep_rifiuto) continue;
      iMOSSA_PEDONE(s, s - 16, i, F, sinTTB, desTTB, INDICE);
      continue;
    }
    uint64 t;
    switch (code) {
      case tbN: t = AttN[s] & ~occ; break;
      case tbB: t = Alfiere(s, occ); break;
      case tbR: t = Torre(s, occ); break;
      default: t = Torre(s, occ) | Alfiere(s, occ); break;
    }
    for (; t; BitClear(t)) {
      const int b = BSF(t);
      if (simm && !AMMET[s][b]) continue;
      mossaPROCi(s, b, i, F, sinTTB, desTTB, simm, INDICE);
    }
  }
  // The king may come from a square attacked by other black men, since it may have been escaping
  // check, but not from one beside the black king.
  iMOSSA_RE(AttK[F->wK] & ~occ & ~AttK[F->bK], F, sinTTB, desTTB, simm, INDICE);
}
