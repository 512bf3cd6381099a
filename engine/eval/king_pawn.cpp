/*
 * Solves king and pawn against king into two bit tables and scores positions that hold only kings
 * and pawns. The solver goes backwards from the pawn squares nearest promotion, and its win sets
 * are then packed into OrselWTM and OrselBTM. KingPawn scales the pawn, static and material
 * scores, adds a bonus for a won race between runners, and hands the side ahead to AheadValue,
 * which corrects draws and consults the tables. The tables must therefore be filled before a
 * single-pawn ending is scored.
 */
#include "eval/king_pawn.h"

#include <cstring>
#include <initializer_list>

#include "eval/material_value.h"
#include "hash/eval_hash.h"
#include "eval/pawn_eval.h"
#include "eval/side_tables.h"
#include "eval/static.h"
#include "eval/evaluation.h"

uint8 OrselWTM[ORSEL_SIZE], OrselBTM[ORSEL_SIZE];

namespace {

// Attacks of a queen or rook on q when only the king on `blocker` stands in
// the way; the defending king does not block (it cannot hide behind itself).
uint64 PromotedAttacks(int q, int blocker, bool queen) {
  static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  uint64 att = 0;
  for (int d = 0; d < (queen ? 8 : 4); d++)
    for (int f = FILE_OF(q) + dirs[d][0], r = RANK_OF(q) + dirs[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += dirs[d][0], r += dirs[d][1]) {
      att |= SqSet[8 * r + f];
      // The blocking king's square was added before the break, so the ray covers it but nothing
      // beyond.
      if (8 * r + f == blocker) break;
    }
  return att;
}

// The pawn has just promoted on q, defender to move: a queen or rook that is
// not lost at once and gives no stalemate wins.
bool PromotionWins(int K, int D, int q) {
  // The rook comes second because it can win where a queen would give stalemate.
  for (bool queen : {true, false}) {
    if ((AttK[D] & SqSet[q]) && !(AttK[K] & SqSet[q])) continue;  // the new piece is taken
    const uint64 att = PromotedAttacks(q, K, queen);
    // The new piece's own square is removed because att leaves it out, and the test above has
    // already ruled out a capture there.
    const uint64 flight = AttK[D] & ~AttK[K] & ~att & SqClear[q];
    if (flight || (att & SqSet[D])) return true;  // play on, or mate
  }
  return false;
}

// Win sets by pawn square and attacking king, as bitboards of the defending
// king: side with the pawn to move (W) and defender to move (B).
struct Solution {
  uint64 W[64][64], B[64][64];
};

// Fills the win sets of one pawn square by repeating until nothing changes. Pushes lead to squares
// further up, whose S.B sets must already be final; king moves keep the pawn on s and so need the
// iteration. The sets start empty, so a position never proved won counts as a draw.
void SolvePawnSquare(Solution& S, int s) {
  const uint64 pawnAtt = NORTHWEST[s] | NORTHEAST[s];
  uint64 push[64];
  for (int K = 0; K < 64; K++) {
    push[K] = 0;
    const int q = s + 8;
    if (K == q || K == s) continue;
    if (RANK_OF(q) == 7) {
      for (int D = 0; D < 64; D++)
        if (D != q && D != K && PromotionWins(K, D, q)) push[K] |= SqSet[D];
    } else {
      push[K] = S.B[q][K] & SqClear[q];
      if (RANK_OF(s) == 1 && K != q + 8) push[K] |= S.B[q + 8][K] & SqClear[q] & SqClear[q + 8];
    }
  }
  uint64* W = S.W[s];
  uint64* B = S.B[s];
  for (int K = 0; K < 64; K++) W[K] = B[K] = 0;
  // Watching B alone is enough, since each pass first rebuilds W from the current B.
  for (bool changed = true; changed;) {
    changed = false;
    for (int K = 0; K < 64; K++) {
      if (K == s) continue;
      uint64 w = push[K];
      for (uint64 k = AttK[K] & SqClear[s]; k; BitClear(k)) {
        const int K2 = BSF(k);
        w |= B[K2] & ~(AttK[K2] | SqSet[K2]);
      }
      W[K] = w;
    }
    for (int K = 0; K < 64; K++) {
      if (K == s) continue;
      uint64 b = 0;
      for (uint64 dd = ~(AttK[K] | SqSet[K] | SqSet[s]); dd; BitClear(dd)) {
        const int D = BSF(dd);
        const uint64 flight = AttK[D] & ~AttK[K] & ~pawnAtt;
        bool win;
        if (flight & SqSet[s])
          win = false;  // the pawn falls
        else if (!flight)
          win = (pawnAtt & SqSet[D]) != 0;  // mate, else stalemate
        else
          win = !(flight & ~W[K]);
        if (win) b |= SqSet[D];
      }
      if (b != B[K]) {
        B[K] = b;
        changed = true;
      }
    }
  }
}

}  // namespace

void InitKingPawnBitbases() {
  static Solution S;
  memset(&S, 0, sizeof S);
  // From h7 down to a2, so that s + 8 and s + 16 are solved before s needs them.
  for (int s = H7; s >= A2; s--) SolvePawnSquare(S, s);
  memset(OrselWTM, 0, sizeof OrselWTM);
  memset(OrselBTM, 0, sizeof OrselBTM);
  for (int s = A2; s <= H7; s++)
    for (int K = 0; K < 64; K++)
      for (int D = 0; D < 64; D++) {
        // A pawn on e4, square 28, uses bit 4 of the third of the six rank bytes.
        const uint8 bit = (uint8)(1 << (s & 7));
        if (S.W[s][K] & SqSet[D]) OrselWTM[OrselByte(K, D, s)] |= bit;
        if (S.B[s][K] & SqSet[D]) OrselBTM[OrselByte(K, D, s)] |= bit;
      }
}

namespace {

// Squares whose rank index, counted from Us's side, is r or more.
template <Color Us> uint64 RanksFrom(int r) { return RelRankBB<Us>(r) | InFront<Us>(Us == WHITE ? r : 7 - r); }

// The most advanced unstoppable passed pawn of colour Us (its rank index), 0 if none.
template <Color Us> int Leader(const typePOS* P, uint8 passedFiles, bool usToMove) {
  using S = Side<Us>;
  const uint64 own = P->bitboard[S::P], ownPieces = P->bitboard[S::OCC];
  const int ownK = S::white ? P->wKsq : P->bKsq, theirK = S::white ? P->bKsq : P->wKsq;
  int best = 0;
  for (int f = 0; f < 8; f++) {
    if (!(passedFiles & (1 << f)) || !(own & FileArray[f])) continue;
    const int s = Foremost<Us>(own & FileArray[f]), r = RelRank<Us>(s);
    const uint64 shepherd = S::white ? ShepherdWK[s] : ShepherdBK[s];
    const uint64 quadrant = S::white ? (usToMove ? QuadrantBKwtm[s] : QuadrantBKbtm[s])
                                     : (usToMove ? QuadrantWKbtm[s] : QuadrantWKwtm[s]);
    const bool free = !(OpenFile<Us>(s) & ownPieces) && (quadrant & SqSet[theirK]);
    if (((shepherd & SqSet[ownK]) || free) && r > best) best = r;
  }
  return best;
}

// Draw and bitbase tests for Us ahead: returns the corrected value (White's view).
template <Color Us> int AheadValue(const typePOS* P, int v, int flags, int staticEnd) {
  using S = Side<Us>;
  const uint64 pawns = P->bitboard[S::P];
  if (!pawns) return 0;
  const int theirK = S::white ? P->bKsq : P->wKsq, ownK = S::white ? P->wKsq : P->bKsq;
  auto nearCorner = [&](int corner) { return ((AttK[corner] | SqSet[corner]) & SqSet[theirK]) != 0; };
  // The zero does not return yet: with a single pawn the table below has the last word, so a won
  // rook-pawn position keeps its win.
  if ((!(pawns & ~FileArray[7]) && nearCorner(S::rel(H8))) || (!(pawns & ~FileArray[0]) && nearCorner(S::rel(A8))))
    v = 0;
  if ((flags & FlagEndingMask) == EndingSinglePawn) {
    // Turning the board lets Black's pawn run upwards: d2, square 11, becomes e7, square 52. The
    // files flip too, which is harmless because all three pieces turn together.
    auto turn = [](int q) { return S::white ? q : 63 - q; };
    const int K = turn(ownK), D = turn(theirK), s = turn(BSF(pawns));
    const bool pawnSideToMove = (P->wtm != 0) == S::white;
    if (!OrselWin(pawnSideToMove ? OrselWTM : OrselBTM, K, D, s)) return 0;
    // Ranges from 325 for a pawn on its second rank to 700 on its seventh.
    const int win = 250 + 75 * (s / 8);
    return (S::white ? win : -win) + staticEnd;
  }
  return v;
}

}  // namespace

// Us is the side to move, but scores stay in White's view until Value is written. PAWN_INFO is
// refreshed first when its key does not match, because the score and the passed files come from
// it.
template <Color Us>
void KingPawn(typePOS* POSITION, int matval, int TOKEN, typePawnEval* PAWN_INFO, typeKingPawnDetail* detail) {
  typeDYNAMIC* D = POSITION->DYN;
  if (PAWN_INFO->PAWN_HASH != D->PAWN_HASH) PawnEval(POSITION, PAWN_INFO);
  const bool wtm = Us == WHITE;
  const int wLead = Leader<WHITE>(POSITION, PAWN_INFO->wPassedFiles, wtm);
  const int bLead = Leader<BLACK>(POSITION, PAWN_INFO->bPassedFiles, !wtm);
  const int staticEnd = EndgameOf((sint32)D->STATIC);
  const int E = EndgameOf((sint32)PAWN_INFO->SCORE) + staticEnd;
  int v = (E + matval) * TOKEN / 128;
  const int base = v;

  constexpr Color Them = Side<Us>::them;
  const int rM = wtm ? wLead : bLead, rO = wtm ? bLead : wLead;
  const uint64 mPawns = POSITION->bitboard[Side<Us>::P], oPawns = POSITION->bitboard[Side<Them>::P];
  // The mover wins the race when its leader is further on; the opponent, moving second, needs a
  // lead of two ranks. The loser must also have no other pawn far enough up to interfere. With
  // White to move and leaders on rank indexes 5 and 3, White gains 150 + 250 = 400.
  int gain = 0;
  if (rM > rO && !(oPawns & RanksFrom<Them>(rM)))
    gain = Side<Us>::white ? 150 + 50 * rM : -(150 + 50 * rM);
  else if (rO > rM + 1 && !(mPawns & RanksFrom<Us>(rO - 1)))
    gain = Side<Them>::white ? 150 + 50 * rO : -(150 + 50 * rO);
  v += gain;

  D->wXray = D->bXray = 0;
  const uint64 wP = wBitboardP, bP = bBitboardP;
  D->wAtt = PawnAttacks<WHITE>(wP) | AttK[POSITION->wKsq];
  D->bAtt = PawnAttacks<BLACK>(bP) | AttK[POSITION->bKsq];
  D->bKcheck = wP & AttPw[POSITION->bKsq];
  D->wKcheck = bP & AttPb[POSITION->wKsq];
  // Touching kings can arise only from an illegal king move; recording each as a checker makes the
  // position show up as check.
  if (AttK[POSITION->wKsq] & SqSet[POSITION->bKsq]) {
    D->bKcheck |= SqSet[POSITION->wKsq];
    D->wKcheck |= SqSet[POSITION->bKsq];
  }

  if (v > 0)
    v = AheadValue<WHITE>(POSITION, v, D->flags, staticEnd);
  else if (v < 0)
    v = AheadValue<BLACK>(POSITION, v, D->flags, staticEnd);

  D->Value = wtm ? v : -v;
  D->lazy = 1;
  D->PositionalValue = 0;
  EvalHashStore(POSITION->cpu, D->HASH, D->Value);
  if (detail) *detail = {base, gain, wLead, bLead, v};
}
template void KingPawn<WHITE>(typePOS*, int, int, typePawnEval*, typeKingPawnDetail*);
template void KingPawn<BLACK>(typePOS*, int, int, typePawnEval*, typeKingPawnDetail*);
