/*
 * Scores the pawn structure of both sides and the danger around both kings, and stores the result
 * in the pawn hash. PawnEval runs SidePawns once per colour; the two calls share the nearest-pawn
 * distances but fill separate fields of the result. It then adds king and castling terms and takes
 * each side's danger from KingDanger, which reads the per-file tables in PAWNptr. InitPawns must
 * have filled those tables before the first evaluation.
 */
#include "eval/pawn_eval.h"

#include <cstdlib>

#include "eval/side_tables.h"

typePAWNptr PAWNptr[8];

const uint8 BlockedPawnValue[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    1, 2, 3, 3, 3, 3, 2, 1,  //
    1, 2, 3, 5, 5, 3, 2, 1,  //
    1, 2, 3, 5, 5, 3, 2, 1,  //
    1, 2, 3, 3, 3, 3, 2, 1,  //
    1, 1, 2, 2, 2, 2, 1, 1,  //
    0, 0, 0, 0, 0, 0, 0, 0};

namespace {

// One addition acts on both halves at once; a negative endgame part borrows from the upper half.
// Pair(5, 10) is 327690.
constexpr sint32 Pair(int opening, int endgame) { return opening * 65536 + endgame; }

// Tables by the rank index of the pawn, counted from its owner's side.
const sint32 PassedPawnValue[8] = {0, 0, 0, Pair(10, 10), Pair(20, 25), Pair(40, 50), Pair(60, 75), 0};
const sint32 ProtectedPassedPawnValue[8] = {0, 0, 0, 0, Pair(5, 10), Pair(10, 15), Pair(15, 25), 0};
const sint32 OutsidePassedPawnValue[8] = {0, 0, 0, 0, Pair(2, 5), Pair(5, 10), Pair(10, 20), 0};
const sint32 ConnectedPassedPawnValue[8] = {0, 0, 0, 0, Pair(5, 10), Pair(10, 15), Pair(20, 30), 0};
const sint32 CandidatePawnValue[8] = {0, 0, 0, Pair(5, 5), Pair(10, 12), Pair(20, 25), 0, 0};
const sint32 MyKingPawnDistance[8] = {0, 0, 0, Pair(0, 1), Pair(0, 2), Pair(0, 3), Pair(0, 5), 0};
const sint32 OppKingPawnDistance[8] = {0, 0, 0, Pair(0, 2), Pair(0, 4), Pair(0, 6), Pair(0, 10), 0};
const uint8 PawnCountMult[9] = {6, 5, 4, 3, 2, 1, 0, 0, 0};
const uint8 OpposingPawnsMult[9] = {6, 5, 4, 3, 2, 1, 0, 0, 0};

// Distance of king K to square s of a pawn of colour Us: a king in front of
// the pawn (as its owner sees it) counts its rank distance at half weight.
template <Color Us> int Distance(int K, int s) {
  const bool inFront = Us == WHITE ? K > s : K < s;
  // For a white pawn on e4, a king on e6 is 3 * 2 = 6 away, but a king on e2 is 6 * 2 = 12 away.
  // The larger of the file and rank parts counts.
  const int df = 6 * abs(FILE_OF(K) - FILE_OF(s)), dr = (inFront ? 3 : 6) * abs(RANK_OF(K) - RANK_OF(s));
  return df > dr ? df : dr;
}

// The backward test: the pawn on s has no own pawn beside or behind it, and
// the square it needs to reach to be defended is attacked by an enemy pawn.
// A target beyond the last rank is never attacked.
template <Color Us> bool Backward(int s, uint64 own, uint64 their) {
  using S = Side<Us>;
  if (ProtectedPawnMask<Us>(s) & own) return false;
  int t;
  // t is the square where the pawn would stand level with its neighbour. A white pawn on e3 with a
  // friend on d4 needs e4, and is backward if a black pawn on d5 or f5 covers it.
  if (DiagonalFront<Us>(s) & own)
    t = s + S::push;
  else if (DiagonalFront<Us>(s + S::push) & own)
    t = s + 2 * S::push;
  else
    t = s + 3 * S::push;
  if (t < 0 || t > 63) return false;
  return (DiagonalFront<Us>(t) & their) != 0;
}

struct Nearest {
  int white = 30000, black = 30000;
};

// The pawns of colour Us: structure score from Us's view; fills the colour
// sums and the passed files of Us and tracks each king's nearest pawn.
template <Color Us> sint32 SidePawns(const typePOS* P, typePawnEval& R, Nearest& near) {
  using S = Side<Us>;
  const uint64 own = P->bitboard[S::P], their = P->bitboard[S::theirOff + wEnumP];
  const int ownK = S::white ? P->wKsq : P->bKsq, theirK = S::white ? P->bKsq : P->wKsq;
  uint8 &light = S::white ? R.wPlight : R.bPlight, &dark = S::white ? R.wPdark : R.bPdark;
  uint8& passedFiles = S::white ? R.wPassedFiles : R.bPassedFiles;
  sint32 score = 0;

  // Takes 3 endgame points for each group of adjacent files with pawns, counted at its leftmost
  // file.
  for (int f = 0; f < 8; f++)
    if ((own & FileArray[f]) && (f == 0 || !(own & FileArray[f - 1]))) score -= 3;

  int passed[8], passedCount = 0;
  for (uint64 b = own; b;) {
    const int s = FirstSquare<Us>(b);
    b &= SqClear[s];
    const int r = RelRank<Us>(s), f = FILE_OF(s);
    const int dW = Distance<Us>(P->wKsq, s), dB = Distance<Us>(P->bKsq, s);
    if (dW < near.white) near.white = dW;
    if (dB < near.black) near.black = dB;

    const int blocked = BlockedPawnValue[s] * ((their & SqSet[s + S::push]) ? 2 : 1);
    ((DARK & SqSet[s]) ? dark : light) += (uint8)blocked;

    // A pawn further back on the file between does not close the gap, so the penalty still
    // applies.
    if ((own & LEFT2[s]) && !(own & FileArray[f - 1] & (RankArray[RANK_OF(s)] | InFront<Us>(RANK_OF(s)))))
      score -= Pair(1, 2);

    const bool doubled = (own & DOUBLED[s]) != 0, isolated = !(own & IsolatedFiles[f]);
    // With another pawn ahead on its file this pawn can be neither passed nor a candidate, so it
    // takes the smaller penalties and the loop moves on.
    if (OpenFile<Us>(s) & (own | their)) {
      if (doubled && isolated)
        score -= Pair(9, 16);
      else if (isolated)
        score -= Pair(5, 8);
      else {
        if (doubled) score -= Pair(2, 4);
        if (Backward<Us>(s, own, their)) score -= Pair(5, 5);
      }
      continue;
    }
    if (doubled && isolated)
      score -= Pair(25, 38);
    else if (isolated)
      score -= Pair(15, 20);
    else {
      if (doubled) score -= Pair(4, 8);
      if (Backward<Us>(s, own, their)) score -= Pair(10, 15);
    }
    const uint64 stoppers = PassedPawnMask<Us>(s) & their;
    // A pawn with stoppers still counts as passed when they all stand diagonally in front and its
    // own defenders are at least as many. One stopper against one defender passes; two against one
    // leave a candidate.
    if (stoppers && ((stoppers & ~DiagonalFront<Us>(s)) ||
                     POPCNT(PawnAttackers<Us>(s) & own) < POPCNT(stoppers))) {
      score += CandidatePawnValue[r];
      continue;
    }
    sint32 v = PassedPawnValue[r];
    if (PawnAttackers<Us>(s) & own) v += ProtectedPassedPawnValue[r];
    if (!(their & FilesLeft[f]) || !(their & FilesRight[f])) v += OutsidePassedPawnValue[r];
    // The list holds only passed pawns visited earlier, so each connected pair is paid once, with
    // the values of both pawns.
    for (int i = 0, linked = 0; i < passedCount && linked < 2; i++)
      if (ConnectedPawns[s] & SqSet[passed[i]]) {
        v += ConnectedPassedPawnValue[r] + ConnectedPassedPawnValue[RelRank<Us>(passed[i])];
        linked++;
      }
    score += v;
    passedFiles |= (uint8)(1 << f);
    passed[passedCount++] = s;
    // Distances run to the square in front of the pawn. On rank index 5, an enemy king at 18 and
    // the own king at 6 give 18 * 6 - 6 * 3 = 90 endgame points.
    if (r >= 3)
      score += Distance<Us>(theirK, s + S::push) * OppKingPawnDistance[r] -
               Distance<Us>(ownK, s + S::push) * MyKingPawnDistance[r];
  }
  return score;
}

// The own king attacks an enemy pawn that no enemy pawn defends.
template <Color Us> bool KingEatsPawn(const typePOS* P) {
  using S = Side<Us>;
  const uint64 their = P->bitboard[S::theirOff + wEnumP];
  const int K = S::white ? P->wKsq : P->bKsq;
  for (uint64 b = AttK[K] & their; b; BitClear(b))
    if (!(PawnAttacks<S::them>(their) & SqSet[BSF(b)])) return true;
  return false;
}

// Danger of the own king, or of the king on its castling squares when a
// right is still held (plus 5 for the trouble of getting there).
template <Color Us> uint32 SideDanger(const typePOS* P, int oo) {
  using S = Side<Us>;
  // The lowest figure counts, so a castling right can only reduce the danger.
  uint32 danger = KingDanger<Us>(P, S::white ? P->wKsq : P->bKsq);
  if (oo & (S::white ? WhiteOO : BlackOO)) {
    uint32 d = KingDanger<Us>(P, S::rel(G1)) + 5;
    if (d < danger) danger = d;
  }
  if (oo & (S::white ? WhiteOOO : BlackOOO)) {
    uint32 d = KingDanger<Us>(P, S::rel(C1)) + 5;
    if (d < danger) danger = d;
  }
  return danger;
}

int FileCount(uint64 b) {
  int n = 0;
  for (int f = 0; f < 8; f++) n += (b & FileArray[f]) != 0;
  return n;
}

}  // namespace

// K need not be the king's real square, since SideDanger also asks about the castling squares.
// Pawns behind K are masked out and neither shelter nor threaten it.
template <Color Us> uint32 KingDanger(const typePOS* P, int K) {
  using S = Side<Us>;
  const typePAWNptr& Z = PAWNptr[FILE_OF(K)];
  const uint64 notBehind = RankArray[RANK_OF(K)] | InFront<Us>(RANK_OF(K));
  const uint64 own = P->bitboard[S::P] & notBehind, their = P->bitboard[S::theirOff + wEnumP];
  // 0 stands for no pawn at all, which is unambiguous because a pawn never stands on its owner's
  // first rank or the last one.
  auto index = [](uint64 pawns) { return pawns ? RelRank<Us>(Rearmost<Us>(pawns)) : 0; };
  const int sE = index(own & Z.EDGE), sM = index(own & Z.MIDDLE), sC = index(own & Z.CENTER);
  uint32 shelter = Z.ShelterEdge[sE] + Z.ShelterMiddle[sM] + Z.ShelterCenter[sC];
  // The sum is 0 only when all three files have their shelter pawn on its starting rank; InitPawns
  // sets 10 for that case.
  if (shelter == Z.ZERO) shelter = Z.VALU_ZERO;
  const uint32 diagonal = Z.ShelterDiag[index(own & LONG_DIAG[K])];
  auto storm = [&](uint64 file, const uint8* table, int shelterIndex) {
    const int t = index(their & file);
    // An enemy pawn directly in front of the shelter pawn counts half: on the middle file, shelter
    // index 1 and storm index 2 give 50 / 2 = 25.
    return t == shelterIndex + 1 ? table[t] / 2u : (uint32)table[t];
  };
  return shelter + diagonal + storm(Z.EDGE, Z.StormEdge, sE) + storm(Z.MIDDLE, Z.StormMiddle, sM) +
         storm(Z.CENTER, Z.StormCenter, sC);
}
template uint32 KingDanger<WHITE>(const typePOS*, int);
template uint32 KingDanger<BLACK>(const typePOS*, int);

void PawnEval(typePOS* POSITION, typePawnEval* RESULT) {
  const typeDYNAMIC* D = POSITION->DYN;
  typePawnEval R = {};
  // The result also depends on the king squares and castling rights, so equal keys must mean equal
  // kings and rights as well as equal pawns.
  R.PAWN_HASH = D->PAWN_HASH;
  Nearest near;
  // C++ leaves the order of the two calls open. That does no harm, because each writes its own
  // colour's fields and near only takes minima.
  sint32 score = SidePawns<WHITE>(POSITION, R, near) - SidePawns<BLACK>(POSITION, R, near);

  const uint64 wP = wBitboardP, bP = bBitboardP;
  R.wPfile_count = (uint8)FileCount(wP);
  R.bPfile_count = (uint8)FileCount(bP);
  R.OpenFileCount = (uint8)(8 - FileCount(wP | bP));
  int wAlone = 0, bAlone = 0;
  for (int f = 0; f < 8; f++) {
    wAlone += (wP & FileArray[f]) && !(bP & FileArray[f]);
    bAlone += (bP & FileArray[f]) && !(wP & FileArray[f]);
  }
  // Falls with more own pawn files and with more files that face no enemy pawn: three files, one
  // of them unopposed, give 3 * 5 = 15. The maximum is 36, for a side without pawns.
  R.wDrawWeight = (uint8)(PawnCountMult[R.wPfile_count] * OpposingPawnsMult[wAlone]);
  R.bDrawWeight = (uint8)(PawnCountMult[R.bPfile_count] * OpposingPawnsMult[bAlone]);

  // Favours the side whose king is closer to its nearest pawn of either colour, in the endgame
  // half only.
  if (wP | bP) score += near.black - near.white;
  if (KingEatsPawn<WHITE>(POSITION)) score += 5;
  if (KingEatsPawn<BLACK>(POSITION)) score -= 5;
  const int oo = D->oo;
  score += Pair(5, 0) * (((oo & WhiteOO) != 0) + ((oo & WhiteOOO) != 0) - ((oo & BlackOO) != 0) -
                         ((oo & BlackOOO) != 0));
  R.SCORE = (uint32)score;
  R.wKdanger = SideDanger<WHITE>(POSITION, oo) << 16;
  R.bKdanger = SideDanger<BLACK>(POSITION, oo) << 16;
  *RESULT = R;
  PawnHashStore(RESULT);
}

void InitPawns() {
  static const uint8 diag[8][8] = {{10, 0, 2, 4, 6, 8, 10, 10}, {8, 0, 2, 4, 6, 7, 8, 8}, {6, 0, 2, 3, 4, 5, 6, 6},
                                   {4, 0, 1, 2, 3, 4, 4, 4},    {4, 0, 1, 2, 3, 4, 4, 4}, {6, 0, 2, 3, 4, 5, 6, 6},
                                   {8, 0, 2, 4, 6, 7, 8, 8},    {10, 0, 2, 4, 6, 8, 10, 10}};
  // The first file is the one towards the nearer board edge. Kings on the a and b files share
  // files a to c, and those on g and h share f to h, so there are three files to read for each
  // king.
  static const int files[8][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 3}, {2, 3, 4},
                                  {5, 4, 3}, {6, 5, 4}, {7, 6, 5}, {7, 6, 5}};
  static const uint8 shelterEdge[8] = {30, 0, 5, 15, 20, 25, 25, 25},
                     shelterMiddle[8] = {55, 0, 15, 40, 50, 55, 55, 55},
                     shelterCenter[8] = {30, 0, 10, 20, 25, 30, 30, 30}, stormEdge[8] = {5, 0, 35, 15, 5, 0, 0, 0},
                     stormOther[8] = {10, 0, 50, 20, 10, 0, 0, 0};
  for (int f = 0; f < 8; f++) {
    typePAWNptr& Z = PAWNptr[f];
    Z.EDGE = FileArray[files[f][0]];
    Z.MIDDLE = FileArray[files[f][1]];
    Z.CENTER = FileArray[files[f][2]];
    for (int i = 0; i < 8; i++) {
      Z.ShelterEdge[i] = shelterEdge[i];
      Z.ShelterMiddle[i] = shelterMiddle[i];
      Z.ShelterCenter[i] = shelterCenter[i];
      Z.StormEdge[i] = stormEdge[i];
      Z.StormMiddle[i] = Z.StormCenter[i] = stormOther[i];
      Z.ShelterDiag[i] = diag[f][i];
    }
    Z.ZERO = 0;
    Z.VALU_ZERO = 10;
  }
}
