// Light make/unmake, capture generator, probing of smaller bases, decoding of
// position numbers and the generator's move and slice tables.
#include "Tarno_gen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Tarno_gen_gruppi.h"
#include "Tarno_lettore.h"
#include "TarnoTotalBaseScore.h"
#include "Tarno_iniz.h"
#include "mobility.h"

// Squares in one direction from a square up to the board edge, the square itself left out;
// iniz_vario fills them through Raggio.
uint64 RAGGIO_N[64], RAGGIO_NE[64], RAGGIO_E[64], RAGGIO_SE[64];
uint64 RAGGIO_S[64], RAGGIO_SO[64], RAGGIO_O[64], RAGGIO_NO[64];
uint8 AMMET[64][64];
// RIMAP_* give the source king slice to process at each step. FINE_DES_* list, for the same step,
// the destination slices that no later step reaches, ended by -1, so that they can be written back
// early.
sint16 RIMAP_NORMALE[RE_NORMALE_NUM], RIMAP_PEDONE[RE_PEDONE_NUM];
sint16 FINE_DES_NORMALE[RE_NORMALE_NUM][8], FINE_DES_PEDONE[RE_PEDONE_NUM][8];

// ---- Make and unmake ----

namespace {

// Togli and Metti keep only sq and the bitboards in step. The occupancies, plain and rotated, are
// left to the caller, because on a capture the target square stays occupied throughout.
inline void Togli(typePOS* P, int s, int piece, int occ) {
  P->sq[s] = 0;
  P->bitboard[occ] &= SqClear[s];
  P->bitboard[piece] &= SqClear[s];
}
inline void Metti(typePOS* P, int s, int piece, int occ) {
  P->sq[s] = (uint8)piece;
  P->bitboard[occ] |= SqSet[s];
  P->bitboard[piece] |= SqSet[s];
}

// Bishops have separate piece codes for light and dark squares, so the code placed depends on the
// colour of the promotion square.
template <Color Us> int Promosso(uint32 move) {
  using S = Side<Us>;
  switch (SPECIAL(move)) {
    case FlagPromN: return S::N;
    case FlagPromB: return (DARK & SqSet[TO(move)]) ? S::BD : S::BL;
    case FlagPromR: return S::R;
    default: return S::Q;
  }
}

// Plays a move without testing its legality. The state goes to the next DYN entry, so UndoT can
// return by stepping back one entry; the array needs room for one more.
template <Color Us> void MakeT(typePOS* P, uint32 move) {
  using S = Side<Us>;
  typeDYNAMIC* D = P->DYN;
  std::memcpy(D + 1, D, DYN_MOVE_COPY);
  P->DYN = ++D;
  D->ep = 0;
  const int fr = FROM(move), to = TO(move);
  const int piece = P->sq[fr];
  const int cp = P->sq[to];
  D->cp = (uint8)cp;
  Togli(P, fr, piece, S::OCC);
  OccupancyClear(P, fr);
  // A captured man leaves the square occupied, so its occupancy bits are already right; only a
  // move to an empty square has to set them.
  if (cp)
    Togli(P, to, cp, S::theirOff);
  else
    OccupancySet(P, to);
  Metti(P, to, IsPromotion(move) ? Promosso<Us>(move) : piece, S::OCC);
  if (piece == S::K) {
    if (S::white) P->wKsq = (uint8)to; else P->bKsq = (uint8)to;
  }
  // The target of an en passant capture is empty, so cp was stored as 0 above. The pawn taken
  // stands one push behind the target and is recorded here for UndoT.
  if (IsEP(move)) {
    const int z = to - S::push;
    D->cp = (uint8)(S::theirOff + wEnumP);
    Togli(P, z, S::theirOff + wEnumP, S::theirOff);
    OccupancyClear(P, z);
  } else if (piece == S::P && to - fr == 2 * S::push) {
    // Only a double step that an enemy pawn can answer leaves a square.
    const uint64 accanto = (FILE_OF(to) > 0 ? SqSet[to - 1] : 0) | (FILE_OF(to) < 7 ? SqSet[to + 1] : 0);
    // White's 12 to 28 stores 20, but only with a black pawn on 27 or 29. The file tests above
    // keep a pawn on the edge file from seeing a neighbour on the opposite edge.
    if (accanto & P->bitboard[S::theirOff + wEnumP]) D->ep = (uint8)(fr + S::push);
  }
  P->wtm ^= 1;
}

// Us is the side that played the move, not the side to move now. The move must be the last one
// made, since the captured man is read from the current DYN entry.
template <Color Us> void UndoT(typePOS* P, uint32 move) {
  using S = Side<Us>;
  typeDYNAMIC* D = P->DYN;
  const int fr = FROM(move), to = TO(move);
  const int placed = P->sq[to];
  // After a promotion the target holds the new piece, so the man that goes back must be a pawn.
  const int piece = IsPromotion(move) ? S::P : placed;
  Togli(P, to, placed, S::OCC);
  Metti(P, fr, piece, S::OCC);
  OccupancySet(P, fr);
  if (piece == S::K) {
    if (S::white) P->wKsq = (uint8)fr; else P->bKsq = (uint8)fr;
  }
  if (IsEP(move)) {
    const int z = to - S::push;
    Metti(P, z, D->cp, S::theirOff);
    OccupancySet(P, z);
    OccupancyClear(P, to);
  } else if (D->cp) {
    // The square was occupied before the move and still is, so the occupancies need no change
    // here.
    Metti(P, to, D->cp, S::theirOff);
  } else {
    OccupancyClear(P, to);
  }
  P->DYN = D - 1;
  P->wtm ^= 1;
}

// Appends captures and queen promotions at L and returns the new end. The moves are pseudo-legal:
// whether the own king is left in check is not tested. En passant captures and underpromotions are
// not listed. The mask limits ordinary captures, while pawn moves to the last rank ignore it.
template <Color Us> uint32* CapturesT(typePOS* P, uint32* L, uint64 mask) {
  using S = Side<Us>;
  constexpr int Them = S::theirOff;
  const uint64 preda = P->bitboard[Them] & ~P->bitboard[Them + wEnumK] & mask;
  const uint64 ultima = S::white ? RankArray[7] : RankArray[0];
  const uint64 pawns = P->bitboard[S::P];
  // The edge file is removed before the shift, or a pawn there would wrap round to the other side
  // of the board.
  const uint64 sinistra = S::white ? (pawns & ~FileArray[0]) << 7 : (pawns & ~FileArray[0]) >> 9;
  const uint64 destra = S::white ? (pawns & ~FileArray[7]) << 9 : (pawns & ~FileArray[7]) >> 7;
  // Subtracting the step from the target gives the origin: a white pawn on 28 takes on 35 and 35 -
  // 7 = 28; a black one on 36 takes on 27 and 27 + 9 = 36.
  const int dS = S::white ? 7 : -9, dD = S::white ? 9 : -7;
  for (uint64 b = sinistra & preda & ~ultima; b; BitClear(b)) *L++ = MakeMoveWord(BSF(b) - dS, BSF(b));
  for (uint64 b = destra & preda & ~ultima; b; BitClear(b)) *L++ = MakeMoveWord(BSF(b) - dD, BSF(b));
  auto pezzi = [&](uint64 b, auto attacchi) {
    for (; b; BitClear(b)) {
      const int s = BSF(b);
      for (uint64 t = attacchi(s) & preda; t; BitClear(t)) *L++ = MakeMoveWord(s, BSF(t));
    }
  };
  pezzi(P->bitboard[S::N], [](int s) { return AttN[s]; });
  pezzi(Bishops<Us>(P), [P](int s) { return AttB(P, s); });
  pezzi(P->bitboard[S::R], [P](int s) { return AttR(P, s); });
  pezzi(P->bitboard[S::Q], [P](int s) { return AttQ(P, s); });
  pezzi(P->bitboard[S::K], [](int s) { return AttK[s]; });
  const uint64 vuote = ~P->OccupiedBW;
  const uint64 avanti = S::white ? pawns << 8 : pawns >> 8;
  for (uint64 b = avanti & vuote & ultima; b; BitClear(b))
    *L++ = MakeMoveWord(BSF(b) - S::push, BSF(b), FlagPromQ);
  // The enemy men again, this time without the mask, so that a capturing promotion is listed
  // whatever the caller restricts the other captures to.
  const uint64 nemici = P->bitboard[Them] & ~P->bitboard[Them + wEnumK];
  for (uint64 b = sinistra & nemici & ultima; b; BitClear(b)) *L++ = MakeMoveWord(BSF(b) - dS, BSF(b), FlagPromQ);
  for (uint64 b = destra & nemici & ultima; b; BitClear(b)) *L++ = MakeMoveWord(BSF(b) - dD, BSF(b), FlagPromQ);
  return L;
}

}  // namespace

void MakeWhite(typePOS* POSITION, uint32 move) { MakeT<WHITE>(POSITION, move); }
void MakeBlack(typePOS* POSITION, uint32 move) { MakeT<BLACK>(POSITION, move); }
void UndoWhite(typePOS* POSITION, uint32 move) { UndoT<WHITE>(POSITION, move); }
void UndoBlack(typePOS* POSITION, uint32 move) { UndoT<BLACK>(POSITION, move); }
void Make(typePOS* POSITION, uint32 move) {
  if (POSITION->wtm) MakeWhite(POSITION, move); else MakeBlack(POSITION, move);
}
void Undo(typePOS* POSITION, uint32 move) {
  // MakeT has already turned wtm, so with White to move it is Black's move that has to be taken
  // back.
  if (POSITION->wtm) UndoBlack(POSITION, move); else UndoWhite(POSITION, move);
}

uint32* WhiteCaptures(typePOS* POSITION, uint32* list, uint64 mask) { return CapturesT<WHITE>(POSITION, list, mask); }
uint32* BlackCaptures(typePOS* POSITION, uint32* list, uint64 mask) { return CapturesT<BLACK>(POSITION, list, mask); }
uint32* GenCapturesTotal(typePOS* POSITION, uint32* list, uint64 mask) {
  return POSITION->wtm ? WhiteCaptures(POSITION, list, mask) : BlackCaptures(POSITION, list, mask);
}

template <Color Us> bool Attacca(const typePOS* P, int s) {
  using S = Side<Us>;
  const uint64* B = P->bitboard;
  const uint64 pedoni = S::white ? AttPw[s] : AttPb[s];
  return (AttN[s] & B[S::N]) || (AttK[s] & B[S::K]) || (pedoni & B[S::P]) ||
         (AttR(P, s) & (B[S::R] | B[S::Q])) || (AttB(P, s) & (B[S::BL] | B[S::BD] | B[S::Q]));
}
// The template body is in this source file, so both colours are instantiated here for the other
// units to link against.
template bool Attacca<WHITE>(const typePOS*, int);
template bool Attacca<BLACK>(const typePOS*, int);

// Without a reader the value comes from TotalBaseScore. With one, the position is turned into a
// base and a number within it; more than four men besides the kings, or a position that
// tot_ind_ott rejects, gives 0.
int sonda_valore(typePOS* P, LettoreValori* L) {
  int v;
  if (!L) {
    TotalBaseScore(P, &v);
    return v;
  }
  type_PiSq Q;
  std::memset(&Q, 0, sizeof(Q));
  uint64 men = P->OccupiedBW & ~(SqSet[P->wKsq] | SqSet[P->bKsq]);
  if (POPCNT(men) > 4) return 0;
  for (int n = 0; men; BitClear(men), n++) {
    const int s = BSF(men);
    Q.pi[n] = RIMAP[P->sq[s]];
    Q.sq[n] = (uint8)s;
    if (Q.pi[n] == tbP || Q.pi[n] == tbp) Q.pedone = 1;
  }
  Q.wK = P->wKsq;
  Q.bK = P->bKsq;
  Q.wtm = P->wtm;
  int tb, rf;
  uint64 ind;
  if (!tot_ind_ott(&Q, &tb, &ind, nullptr, &rf)) return 0;
  // A position's number is its king slice times the slice size plus its place in the slice; the
  // cast makes the product 64 bits wide.
  return L->valore(tb, (uint64)rf * TABLE_TOTAL_BASES[tb].PawnMult + ind);
}

// Builds the position from nothing. A 0 in pi marks an unused slot, and the squares must all
// differ. P->DYN must already point to a valid entry, of which only ep and cp are reset.
void pos_imposta(typePOS* P, const uint8 pi[4], const uint8 sq[4], int wK, int bK, int wtm) {
  std::memset(P->sq, 0, sizeof(P->sq));
  std::memset(P->bitboard, 0, sizeof(P->bitboard));
  P->OccupiedBW = P->OccupiedL90 = P->OccupiedL45 = P->OccupiedR45 = 0;
  auto metti = [P](int s, int piece) {
    // Bit 3 of a piece code is its colour, so piece & 8 is also the index of that side's occupancy
    // bitboard: 0 for White, 8 for Black.
    Metti(P, s, piece, piece & 8);
    OccupancySet(P, s);
  };
  metti(wK, wEnumK);
  metti(bK, bEnumK);
  for (int i = 0; i < 4; i++) {
    if (!pi[i]) continue;
    int piece = pi[i];
    if ((piece & 7) == tbB && (DARK & SqSet[sq[i]])) piece++;
    metti(sq[i], piece);
  }
  P->wKsq = (uint8)wK;
  P->bKsq = (uint8)bK;
  P->wtm = (uint8)wtm;
  P->DYN->ep = 0;
  P->DYN->cp = 0;
}

// Changes the men while the kings, the side to move and the DYN entry stay. Removal relies on the
// same pi and sq that were placed, as the piece codes are worked out again and not read from the
// board.
void pos_uomini(typePOS* P, const uint8 pi[4], const uint8 sq[4], bool metti) {
  for (int i = 0; i < 4; i++) {
    if (!pi[i]) continue;
    int piece = pi[i];
    if ((piece & 7) == tbB && (DARK & SqSet[sq[i]])) piece++;
    if (metti) {
      Metti(P, sq[i], piece, piece & 8);
      OccupancySet(P, sq[i]);
    } else {
      Togli(P, sq[i], piece, piece & 8);
      OccupancyClear(P, sq[i]);
    }
  }
}

// An entry of TotalBaseTable is -1 when there is no such base; otherwise its low 16 bits are the
// base number and the bits above give the order of the men.
TarnoTotalBase* altra_base(const TarnoTotalBase* T) {
  const uint8* p = T->p;
  const sint32 v = TotalBaseTable[col_scamb[p[0]]][col_scamb[p[1]]][col_scamb[p[2]]][col_scamb[p[3]]];
  if (v == -1) return nullptr;
  return &TABLE_TOTAL_BASES[v & 0xffff];
}

// ---- Decoding ----

void FORZA_POS(TarnoTotalBase* T1, uint64 PositionCount, tipo_fPOS* F) {
  auto& forma = F->forma;
  // Everything that depends on the material alone is kept in F and worked out again only when the
  // base changes. F is written on every call, so threads cannot share one. T1 must have a
  // colour-swapped base, as it is used at once.
  if (forma.T1 != T1) {
    // Colour swap: the side that has just moved becomes White, to move.
    uint8 codici[4];
    for (int i = 0; i < 4; i++) codici[i] = (uint8)col_scamb[T1->p[i]];
    const sint32 v = TotalBaseTable[codici[0]][codici[1]][codici[2]][codici[3]];
    forma.T1 = T1;
    forma.T2 = altra_base(T1);
    forma.G1 = Gruppi(T1->p);
    forma.G2 = Gruppi(forma.T2->p);
    const TarnoTotalBase* T2 = forma.T2;
    const Gruppi& G2 = forma.G2;
    uint64 peso[4];
    peso[3] = 1;
    // Place values of the four slots, the last one running fastest: with m[1..3] = 5, 4, 3 they
    // become 60, 12, 3, 1.
    for (int c = 2; c >= 0; c--) peso[c] = peso[c + 1] * T2->m[c + 1];
    for (int c = 0; c < 4; c++) {
      // Two bits per slot tell which man of T1 stands in slot c of T2. With v = 0x001B0005 the
      // base is 5 and slots 0 to 3 take men 3, 2, 1, 0.
      forma.k[c] = (uint8)((v >> (16 + 2 * c)) & 3);
      F->pi[c] = codici[forma.k[c]];
      F->rip[c] = G2.dim[c] > 1 ? (uint8)G2.dim[c] : 0;
      // Place within the group of like men, counted from 1: slot 2 of a group that starts at slot
      // 1 gets 2. All slots of a group share the weight of its first slot.
      F->rip_ai[c] = (uint8)(c - G2.capo[c] + 1);
      F->m[c] = peso[G2.capo[c]];
    }
  }
  TarnoTotalBase* T2 = forma.T2;
  uint64 q = PositionCount;
  // The number is taken apart from the last slot to the first, and what is left is the king slice.
  // With m = 1, 1, 10, 7 the number 500 gives x[3] = 3, x[2] = 1, x[1] = x[0] = 0 and slice 7.
  uint32 x[4];
  if (q >> 32 == 0) {
    // Up to five men the numbers fit 32 bits, whose division is the faster.
    uint32 r = (uint32)q;
    for (int s = 3; s >= 0; s--) {
      const uint32 m = (uint32)T1->m[s];
      x[s] = r % m;
      r /= m;
    }
    q = r;
  } else {
    for (int s = 3; s >= 0; s--) {
      x[s] = (uint32)(q % T1->m[s]);
      q /= T1->m[s];
    }
  }
  uint8 sq1[4] = {};
  forma.G1.spiega(T1->p, x, sq1);
  const uint16 kk = T1->PEDONE ? inverso_pedone_re[q] : inverso_normale_re[q];
  const int K1 = kk >> 6, K2 = kk & 63;

  const uint8* L;
  if (T1->PEDONE) {
    // With pawns the board map depends only on which half K1 stands in; without pawns it depends
    // on both kings. K2 becomes the white king and K1 the black one, which carries out the colour
    // swap.
    L = lanc_pedone[1 + (FILE_OF(K1) >= 4 ? 2 : 0)];
    F->wK = L[K2];
    F->bK = L[K1];
    F->re_fetta = (uint64)RE_pedone[F->wK][F->bK];
  } else {
    L = lanc_norm[oLANC[K2][K1]];
    F->wK = L[K2];
    F->bK = L[K1];
    F->re_fetta = (uint64)RE_normale[F->wK][F->bK];
  }
  F->Occupied = SqSet[F->wK] | SqSet[F->bK];
  F->PEDONE = F->PawnOnFourth = 0;
  for (int c = 0; c < 4; c++) {
    F->sq[c] = F->pi[c] ? L[sq1[forma.k[c]]] : 0;
    if (!F->pi[c]) continue;
    F->Occupied |= SqSet[F->sq[c]];
    if (F->pi[c] == tbP || F->pi[c] == tbp) F->PEDONE |= SqSet[F->sq[c]];
    // Black pawns on their fourth rank are the ones that could answer a white double step en
    // passant.
    if (F->pi[c] == tbp && RANK_OF(F->sq[c]) == 3) F->PawnOnFourth |= SqSet[F->sq[c]];
  }
  const Gruppi& G2 = forma.G2;
  F->re_fetta_molt = F->re_fetta * T2->PawnMult;
  F->ind = G2.piega(T2, F->sq);
  // All ones means no mirror image. With the black king on the long diagonal, riflesso is the
  // number of the men mirrored in it. Double is set only when the white king is on it too, since
  // then the image has the same kings and lies in the same slice.
  F->Double = F->riflesso = ~0ULL;
  if (!T2->PEDONE && RANK_OF(F->bK) == FILE_OF(F->bK)) {
    uint8 r[4];
    for (int c = 0; c < 4; c++) r[c] = lanc_diag[F->sq[c]];
    F->riflesso = G2.piega(T2, r);
    if (RANK_OF(F->wK) == FILE_OF(F->wK)) F->Double = F->riflesso;
  }
}

// ---- Tables ----

namespace {

uint64 Raggio(int s, int df, int dr) {
  uint64 b = 0;
  for (int f = FILE_OF(s) + df, r = RANK_OF(s) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr)
    b |= SqSet[8 * r + f];
  return b;
}

bool Vicini(int a, int b) { return (AttK[a] & SqSet[b]) != 0; }

// King pairs of the other base reached from pair w of a base when the side that
// has just moved takes its king back by a step (or leaves it).
void Raggiunte(bool pedone, int w, typeKingPawn* R) {
  const uint16 kk = pedone ? inverso_pedone_re[w] : inverso_normale_re[w];
  const int K1 = kk >> 6, K2 = kk & 63;
  R->w = w;
  R->min = 1 << 30;
  R->max = -1;
  int n = 0;
  // The king's own square is included for the case where another man makes the move back.
  for (uint64 b = AttK[K2] | SqSet[K2]; b; BitClear(b)) {
    const int t = BSF(b);
    // AttK does not contain the square itself, so t == K1 needs its own test beside Vicini.
    if (t != K2 && (Vicini(t, K1) || t == K1)) continue;
    int rf;
    if (pedone) {
      // The same choice of map as in FORZA_POS. The two must agree, or the slices listed here
      // would not be those the decoded positions fall into.
      const uint8* L = lanc_pedone[1 + (FILE_OF(K1) >= 4 ? 2 : 0)];
      rf = RE_pedone[L[t]][L[K1]];
    } else {
      const uint8* L = lanc_norm[oLANC[t][K1]];
      rf = RE_normale[L[t]][L[K1]];
    }
    if (rf < 0) continue;
    // Symmetry can fold two king steps into one slice, which is kept once. At most nine entries
    // and the closing -1 are written.
    bool nuovo = true;
    for (int i = 0; i < n; i++) nuovo &= R->data[i] != rf;
    if (!nuovo) continue;
    R->data[n++] = (sint16)rf;
    R->min = std::min(R->min, rf);
    R->max = std::max(R->max, rf);
  }
  R->data[n] = -1;
}

// Sources are sorted by the lowest slice they reach, so that the uses of a destination slice lie
// close together; equal ones go by number, which makes the order unique.
void Ordine(bool pedone, int N, sint16* RIMAP, sint16 (*FINE)[8]) {
  std::vector<typeKingPawn> K(N);
  for (int w = 0; w < N; w++) Raggiunte(pedone, w, &K[w]);
  std::sort(K.begin(), K.end(), [](const typeKingPawn& a, const typeKingPawn& b) {
    return a.min != b.min ? a.min < b.min : a.w < b.w;
  });
  std::vector<int> ultimo(N, -1);
  for (int i = 0; i < N; i++) {
    RIMAP[i] = (sint16)K[i].w;
    // Steps run upwards, so the last value stored is the last step that reaches the slice.
    for (int j = 0; K[i].data[j] >= 0; j++) ultimo[K[i].data[j]] = i;
  }
  std::vector<int> quanti(N, 0);
  for (int i = 0; i < N; i++) FINE[i][0] = -1;
  for (int d = 0; d < N; d++) {
    const int i = ultimo[d];
    if (i < 0) continue;
    // A row has eight places and one is for the closing -1, so an eighth slice would write past
    // its end.
    if (quanti[i] == 7) {
      std::printf("MALATO FINE_DES %d\n", i);
      std::exit(1);
    }
    FINE[i][quanti[i]++] = (sint16)d;
    FINE[i][quanti[i]] = -1;
  }
}

}  // namespace

// Upper estimate of the destination slices in use at once. It reads the processing order, so
// iniz_vario must have run before.
int fette_contemporanee(bool pedone) {
  const int N = pedone ? RE_PEDONE_NUM : RE_NORMALE_NUM;
  const sint16* ordine = pedone ? RIMAP_PEDONE : RIMAP_NORMALE;
  std::vector<int> primo(N, N), ultimo(N, -1);
  int raggio = 0;
  for (int k = 0; k < N; k++) {
    typeKingPawn R;
    Raggiunte(pedone, ordine[k], &R);
    int n = 0;
    for (; R.data[n] >= 0; n++) {
      primo[R.data[n]] = std::min(primo[R.data[n]], k);
      ultimo[R.data[n]] = std::max(ultimo[R.data[n]], k);
    }
    raggio = std::max(raggio, n);
  }
  // Slices between their first and last step, at the step where most are.
  std::vector<int> delta(N + 1, 0);
  // A slice used from step 2 to step 5 adds 1 at 2 and takes it off at 6. The extra element of
  // delta serves slices still in use at the last step.
  for (int d = 0; d < N; d++)
    if (ultimo[d] >= 0) delta[primo[d]]++, delta[ultimo[d] + 1]--;
  int vive = 0, massimo = 0;
  for (int k = 0; k < N; k++) massimo = std::max(massimo, vive += delta[k]);
  // Three times the most slices one step reaches is added as a margin: 20 in use and 9 per step
  // give 47.
  return massimo + 3 * raggio;
}

// The king attack and king pair tables must be filled before this call, since Ordine reads them
// through Raggiunte.
void iniz_vario() {
  for (int s = 0; s < 64; s++) {
    RAGGIO_N[s] = Raggio(s, 0, 1);
    RAGGIO_NE[s] = Raggio(s, 1, 1);
    RAGGIO_E[s] = Raggio(s, 1, 0);
    RAGGIO_SE[s] = Raggio(s, 1, -1);
    RAGGIO_S[s] = Raggio(s, 0, -1);
    RAGGIO_SO[s] = Raggio(s, -1, -1);
    RAGGIO_O[s] = Raggio(s, -1, 0);
    RAGGIO_NO[s] = Raggio(s, -1, 1);
  }
  for (int s = 0; s < 64; s++)
    for (int t = 0; t < 64; t++) {
      const int rs = RANK_OF(s), fs = FILE_OF(s), rt = RANK_OF(t), ft = FILE_OF(t);
      // Both cases below refuse these two differences. For s = 8, above the diagonal, t = 16 is
      // admitted, 17 is refused as lying on the same rising diagonal and 18 because 18 - 8 = 10.
      // For s = 0 the whole first rank is refused.
      const bool salto = t - s == 10 || t - s == -17;
      uint8 a;
      if (rs > fs)
        a = (rt > rs || ft < fs) && !salto && rt - rs != ft - fs;
      else
        a = !((rt <= rs && ft >= fs) || salto);
      AMMET[s][t] = a;
    }
  Ordine(false, RE_NORMALE_NUM, RIMAP_NORMALE, FINE_DES_NORMALE);
  Ordine(true, RE_PEDONE_NUM, RIMAP_PEDONE, FINE_DES_PEDONE);
}
