/*
 * Scores the current position and stores the result in its stack record: Value from the side to
 * move's view, PositionalValue from White's view with material left out. Eval tries the cheaper
 * answers first, in the order eval hash, triple bases, pawn ending and lazy estimate from the
 * parent record, and runs the full pass when none applies. FullScore collects both sides' piece
 * terms in one typeEvalWork and completes the attack maps and king-zone hits before the king and
 * passed-pawn terms read them, so its order of steps matters. Scores stay packed as opening and
 * endgame halves until FinalValue interpolates them by phase, adds material and applies the
 * scaling and draw rules.
 */
#include "eval/evaluation.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eval/king_pawn.h"
#include "eval/material_value.h"
#include "hash/eval_hash.h"
#include "base/settings.h"
#include "base/output.h"
#include "mobility.h"
#include "eval/pawn_eval.h"
#include "eval/side_tables.h"
#include "eval/static.h"
#include "eval/TarnoTripleValue.h"

// One generator state per thread, picked by cpu % MAX_CPUS.
typeRand Rand[MAX_CPUS];

namespace {

// Packs two scores into one word so that a single addition or multiplication handles both. A
// negative endgame half borrows from the upper half: Pair(3, -1) is 0x0002FFFF, whose upper 16
// bits read 2, so a bare shift does not give the opening score back.
constexpr sint32 Pair(int opening, int endgame) { return opening * 65536 + endgame; }

// X-ray bonuses by the piece standing between a White slider and the Black
// king, indexed by piece code; Black reads them with the colours exchanged.
const sint32 wBxray[16] = {0,           Pair(3, 5), Pair(3, 5), Pair(3, 5), 0, 0, Pair(3, 5), 0,
                           0,           Pair(2, 5), Pair(2, 5), 0,          0, 0, Pair(15, 25), Pair(10, 20)};
const sint32 wRxray[16] = {0, 0,          Pair(3, 5), Pair(3, 5), Pair(3, 5), Pair(3, 5), 0, 0,
                           0, Pair(2, 5), Pair(2, 5), 0,          Pair(2, 5), Pair(2, 5), 0, Pair(10, 20)};
// The queen has one table for diagonals and one for ranks and files. A zero entry gives no bonus,
// but pinLine still records the blocker.
const sint32 wQxrayD[16] = {0, Pair(1, 2), Pair(2, 4), Pair(2, 4), 0, 0, Pair(2, 4), 0,
                            0, 0,          Pair(2, 5), 0,          0, 0, Pair(2, 5), 0};
const sint32 wQxrayO[16] = {0, 0, Pair(2, 4), Pair(2, 4), Pair(2, 4), Pair(2, 4), 0, 0,
                            0, 0, Pair(2, 5), 0,          Pair(2, 5), Pair(2, 5), 0, 0};
// Black's piece codes are White's plus 8, so flipping bit 3 exchanges the colours and one table
// serves both sides.
template <Color Us> sint32 Xray(const sint32* table, int piece) { return table[Us == WHITE ? piece : piece ^ 8]; }

// Multiplier by number of attackers on the king zone: the square of the count up to 7, then flat
// at 50.
const uint8 KingSafetyMult[16] = {0, 1, 4, 9, 16, 25, 36, 49, 50, 50, 50, 50, 50, 50, 50, 50};

// Bishop square -> square of the pawn that traps it / of the pawn that seals the trap.
// Bishops on ranks 6-8 are trapped by Black pawns, on ranks 1-3 by White pawns.
uint8 BishopTrapSq[64], GoodBishopTrapSq[64];
// Own king square -> squares where a rook is shut in behind it.
uint64 RookTrapped[64];
// King file -> the file next to it that cramps a king on the edge.
uint64 CrampFile[8];

// The four passed-pawn tables and RankQueenEnd are indexed by relative rank, 0 being the own back
// rank. Their bonuses add up: a pawn on relative rank index 5 with a clear, unattacked path gets
// (3,5) + (3,5) + (15,30) + (10,20) = (31,60).
const sint32 PassedPawnCanMove[8] = {0, 0, 0, Pair(1, 2), Pair(2, 3), Pair(3, 5), Pair(5, 10), 0};
const sint32 PassedPawnMeClear[8] = {0, 0, 0, 0, 0, Pair(3, 5), Pair(5, 10), 0};
const sint32 PassedPawnOppClear[8] = {0, 0, 0, 0, Pair(5, 10), Pair(15, 30), Pair(25, 50), 0};
const sint32 PassedPawnIsFree[8] = {0, 0, 0, 0, Pair(5, 10), Pair(10, 20), Pair(20, 40), 0};
const sint32 RankQueenEnd[8] = {0, 0, 0, Pair(5, 5), Pair(10, 10), Pair(20, 20), Pair(40, 40), 0};

// Fills the tables above during static initialisation, through the pieceTables object. Squares and
// files not named here stay zero, which works as "no entry": an empty mask matches nothing, and
// trap square 0 is a corner, where no pawn can stand.
struct PieceTables {
  PieceTables() {
    // Each row is bishop square, trapping pawn, sealing pawn: a bishop on a7 is caught by a pawn
    // on b6, and for good if another stands on c7.
    static const int trap[][3] = {{B1, C2, D1}, {G1, F2, E1}, {A2, B3, C2}, {H2, G3, F2}, {A3, B4, C3}, {H3, G4, F3},
                                  {A6, B5, C6}, {H6, G5, F6}, {A7, B6, C7}, {H7, G6, F7}, {B8, C7, D8}, {G8, F7, E8}};
    for (auto& t : trap) {
      BishopTrapSq[t[0]] = (uint8)t[1];
      GoodBishopTrapSq[t[0]] = (uint8)t[2];
    }
    auto bits = [](std::initializer_list<int> squares) {
      uint64 b = 0;
      for (int s : squares) b |= 1ULL << s;
      return b;
    };
    RookTrapped[B1] = bits({A1, A2});
    RookTrapped[C1] = bits({A1, B1, A2, B2});
    RookTrapped[F1] = bits({G1, H1, G2, H2});
    RookTrapped[G1] = bits({H1, H2});
    RookTrapped[B8] = bits({A8, A7});
    RookTrapped[C8] = bits({A8, B8, A7, B7});
    RookTrapped[F8] = bits({G8, H8, G7, H7});
    RookTrapped[G8] = bits({H8, H7});
    CrampFile[0] = 0x0202020202020202ULL;
    CrampFile[7] = 0x4040404040404040ULL;
  }
};
const PieceTables pieceTables;

// Working state of one full evaluation.
struct typeEvalWork {
  typePOS* P;
  typeDYNAMIC* D;
  const typePawnEval* pawn;
  uint64 patt[2];     // squares attacked by each side's pawns
  uint32 kingHit[2];  // attack on each side's king zone: count << 16 | weight
  // Counts, by the side that profits, own pieces hitting a more valuable enemy piece and enemy
  // pieces hit by own pawns. Two or more earn a bonus in FullScore. It is indexed by the attacker,
  // while kingHit is indexed by the king under attack.
  int goodAtt[2];
  typeEvalTerms terms;
};

template <Color Us> uint64& Att(typeDYNAMIC* D) { return Us == WHITE ? D->wAtt : D->bAtt; }
template <Color Us> uint64 Att(const typeDYNAMIC* D) { return Us == WHITE ? D->wAtt : D->bAtt; }
// The pieces of colour Us that attack the other king.
template <Color Us> uint64& Checkers(typeDYNAMIC* D) { return Us == WHITE ? D->bKcheck : D->wKcheck; }
template <Color Us> uint64& XraySet(typeDYNAMIC* D) { return Us == WHITE ? D->wXray : D->bXray; }
// Gives, for a blocker square, the square of the slider behind it. FullScore clears the blocker
// sets but not this array, so an entry has meaning only while its square is in the set.
template <Color Us> uint8* XraySquares(typePOS* P) { return Us == WHITE ? P->XRAYw : P->XRAYb; }
template <Color Us> int KingSq(const typePOS* P) { return Us == WHITE ? P->wKsq : P->bKsq; }
template <Color Us> uint64 Forward(uint64 b) { return Us == WHITE ? b << 8 : b >> 8; }

// Files b to g and the fourth to sixth rank from the side's own view, as ranks count from 0.
bool OutpostSquare(int s, int relRank) { return FILE_OF(s) >= 1 && FILE_OF(s) <= 6 && relRank >= 3 && relRank <= 5; }

// Mobility, attacks, outposts, files, ranks and traps of the pieces of colour
// Us, from Us's view; fills Us's attack map, checkers and x-ray blockers and
// the attack on the other king's zone.
template <Color Us> sint32 PieceActivity(typeEvalWork& w) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  constexpr int T = S::theirOff;
  typePOS* P = w.P;
  typeDYNAMIC* D = w.D;
  const int ownK = KingSq<Us>(P), theirK = KingSq<Them>(P);
  const uint64 theirKbit = SqSet[theirK], theirZone = AttK[theirK], ownZone = AttK[ownK];
  const uint64 ownOcc = P->bitboard[S::OCC], theirOcc = P->bitboard[T];
  const uint64 ownP = P->bitboard[S::P], theirP = P->bitboard[T + wEnumP];
  const uint64 theirN = P->bitboard[T + wEnumN], theirB = Bishops<Them>(P), theirR = P->bitboard[T + wEnumR],
               theirQ = P->bitboard[T + wEnumQ];
  const uint64 ownR = P->bitboard[S::R], ownQ = P->bitboard[S::Q];
  const uint64 theirPatt = w.patt[Them];
  const uint64 loose = theirOcc & ~theirPatt;  // enemy men no enemy pawn defends
  // A rook also counts squares held by its own pieces, just not its own pawns, whereas the queen
  // counts no square occupied by a friend.
  const uint64 queenMob = ~theirPatt & ~ownOcc, rookMob = ~theirPatt & ~ownP;
  // Minor pieces also count enemy pieces that a pawn defends, since trading a minor for one of
  // them can still pay.
  const uint64 minorMob = queenMob | (theirOcc & ~theirP);
  const int theirKrank = RelRank<Us>(theirK);
  uint64& att = Att<Us>(D);
  uint64& check = Checkers<Us>(D);
  uint64& xray = XraySet<Us>(D);
  uint8* XRAY = XraySquares<Us>(P);
  uint32& hit = w.kingHit[Them];
  sint32 score = 0;

  // Charges each own pawn whose next square is occupied by a man of either colour.
  score -= Pair(3, 10) * POPCNT(Forward<Us>(ownP) & P->OccupiedBW);

  // A is the overlap of the slider's reach and the king's reach along their common line. With
  // exactly one man between them both rays stop on it, so A is that single square: rook e1, man e4
  // and king e8 share just e4. With two or more men between, the rays do not meet and A is empty.
  // The blocker may have either colour, so this covers pins and possible discovered checks.
  auto pinLine = [&](int s, uint64 A, const sint32* table) {
    if (!A) return;
    score += Xray<Us>(table, P->sq[BSF(A)]);
    xray |= A;
    XRAY[BSF(A)] = (uint8)s;
  };
  // Used for rooks and bishops. The square must have no enemy pawn ahead on a neighbouring file
  // that could come to attack it, and it must be guarded by an own pawn.
  auto outpost = [&](int s, uint64 reach) {
    if (!OutpostSquare(s, RelRank<Us>(s))) return;
    if (IsolatedFiles[FILE_OF(s)] & InFront<Us>(RANK_OF(s)) & theirP) return;
    if (!(PawnAttackers<Us>(s) & ownP)) return;
    score += (reach & (loose | theirZone)) ? Pair(4, 6) : Pair(1, 2);
  };

  // Each slider is either a checker or, if another man cuts its line to the king, a candidate for
  // pinLine, hence the else chain. In all these loops the attack set goes into the side's map
  // before the king zone is tested.
  for (uint64 b = ownQ; b; BitClear(b)) {
    const int q = BSF(b);
    const uint64 diag = AttB(P, q), ortho = AttR(P, q), A = diag | ortho;
    if (A & theirKbit)
      check |= SqSet[q];
    else if (DIAG[q] & theirKbit)
      pinLine(q, diag & AttB(P, theirK), wQxrayD);
    else if (ORTHO[q] & theirKbit)
      pinLine(q, ortho & AttR(P, theirK), wQxrayO);
    att |= A;
    // Adds one attacker to the upper half and its weight to the lower half: 40 for a queen, 25 for
    // a rook, 15 for a minor piece.
    if (A & theirZone) hit += (1 << 16) + 40;
    if (A & ownZone) score += Pair(5, 2);
    score += Pair(2, 2) * POPCNT(A & queenMob);
    if (A & loose) score += Pair(4, 4);
    if (theirPatt & SqSet[q]) {
      score -= Pair(8, 12);
      w.goodAtt[Them]++;
    }
    // Index 6 is the seventh rank. The bonus needs a target there: enemy pawns on that rank, or
    // the enemy king on it or behind it. It grows when the king is on the last rank and the queen
    // is connected to a rook on the seventh.
    if (RelRank<Us>(q) == 6 && ((theirP & RelRankBB<Us>(6)) || theirKrank >= 6))
      score += (theirKrank == 7 && (A & ownR & RelRankBB<Us>(6))) ? Pair(15, 40) : Pair(5, 25);
  }

  for (uint64 b = ownR; b; BitClear(b)) {
    const int r = BSF(b), f = FILE_OF(r), rank = RelRank<Us>(r);
    const uint64 A = AttR(P, r);
    if (A & theirKbit)
      check |= SqSet[r];
    else if (ORTHO[r] & theirKbit)
      pinLine(r, A & AttR(P, theirK), wRxray);
    att |= A;
    if (A & theirZone) hit += (1 << 16) + 25;
    if (A & ownZone) score += Pair(3, 1);
    score += Pair(2, 3) * POPCNT(A & rookMob);
    if (A & theirP & ~theirPatt) score += Pair(2, 3);
    if (A & (theirN | theirB) & ~theirPatt) score += Pair(4, 5);
    // A queen is worth more than a rook even when defended, so unlike the minor pieces above she
    // counts whether or not a pawn guards her.
    if (A & theirQ) {
      score += Pair(5, 5);
      w.goodAtt[Us]++;
    }
    if (theirPatt & SqSet[r]) {
      score -= Pair(7, 10);
      w.goodAtt[Them]++;
    }
    // Rates the file ahead of the rook. An own pawn ahead gives nothing, no pawn at all gives the
    // most, and an enemy pawn ahead gives a smaller half-open bonus.
    const uint64 ahead = OpenFile<Us>(r);
    if (!(ahead & ownP)) {
      if (!(ahead & theirP)) {
        // An enemy minor piece guarded by a pawn plugs an otherwise open file, so the bonus drops
        // from (23,16) to (13,6), or to (18,11) when an own pawn behind it on a neighbouring file
        // may still advance to challenge it.
        const uint64 guarded = ahead & (theirN | theirB) & theirPatt;
        if (!guarded)
          score += Pair(23, 16);
        else {
          const int g = Rearmost<Us>(guarded);
          score += (IsolatedFiles[f] & Behind<Us>(RANK_OF(g)) & ownP) ? Pair(18, 11) : Pair(13, 6);
        }
      } else {
        // The nearest enemy pawn is a better target when no fellow pawn can support it. Against a
        // black pawn on e5, another on d7 or f6 lowers White's bonus from (8,11) to (3,6).
        const int p = Rearmost<Us>(ahead & theirP);
        score += (IsolatedFiles[f] & InFront<Us>(RANK_OF(p)) & theirP) ? Pair(3, 6) : Pair(8, 11);
      }
      // Counts in the opening half alone, and even if other men stand between the rook and the
      // king.
      if (ahead & theirKbit) score += Pair(15, 0);
    }
    // Only sideways reach matters here, because the file has been rated above.
    outpost(r, A & RankArray[RANK_OF(r)]);
    if (rank == 6 && ((theirP & RelRankBB<Us>(6)) || theirKrank >= 6))
      score += (theirKrank == 7 && (A & ((ownR & SqClear[r]) | ownQ) & RelRankBB<Us>(6))) ? Pair(20, 50)
                                                                                         : Pair(10, 30);
    else if (rank == 5 && ((theirP | theirKbit) & (RelRankBB<Us>(5) | RelRankBB<Us>(6) | RelRankBB<Us>(7))))
      score += Pair(5, 15);
    else if (rank == 7 && theirKrank == 7)
      score += Pair(5, 10);
  }

  const typePawnEval& pawn = *w.pawn;
  for (uint64 b = Bishops<Us>(P); b; BitClear(b)) {
    const int s = BSF(b);
    const uint64 A = AttB(P, s);
    if (A & theirKbit)
      check |= SqSet[s];
    else if (DIAG[s] & theirKbit)
      pinLine(s, A & AttB(P, theirK), wBxray);
    att |= A;
    if (A & theirZone) hit += (1 << 16) + 15;
    if (A & ownZone) score += Pair(2, 1);
    // For minor pieces just the squares on ranks ahead count, so retreats earn no mobility.
    score += Pair(5, 5) * POPCNT(A & minorMob & InFront<Us>(RANK_OF(s)));
    if (A & theirP & ~theirPatt) score += Pair(3, 4);
    if (A & theirN & ~theirPatt) score += Pair(5, 5);
    if (A & (theirR | theirQ)) {
      score += Pair(7, 10);
      w.goodAtt[Us]++;
    }
    if (theirPatt & SqSet[s]) {
      score -= Pair(5, 7);
      w.goodAtt[Them]++;
    }
    const bool dark = (DARK & SqSet[s]) != 0;
    const int ownSum = S::white ? (dark ? pawn.wPdark : pawn.wPlight) : (dark ? pawn.bPdark : pawn.bPlight);
    const int theirSum = S::white ? (dark ? pawn.bPdark : pawn.bPlight) : (dark ? pawn.wPdark : pawn.wPlight);
    // The pawn figures for the bishop's square colour come from the pawn evaluation. The enemy's
    // count half, rounded down: 6 own and 5 enemy make 8, a penalty of (8,8).
    const int bad = ownSum + theirSum / 2;
    score -= Pair(bad, bad);
    // A plain 2 lands in the lower half, so this is an endgame bonus: enemy pawns on the bishop's
    // colour, already behind it and not guarded by a pawn.
    score += 2 * POPCNT(theirP & (dark ? DARK : LIGHT) & Behind<Us>(RANK_OF(s)) & ~theirPatt);
    outpost(s, A);
    // The trap tables are written from White's side. For Black the bishop's square is mirrored
    // first and the result mirrored back with ^ 56: a black bishop on a2 is looked up as a7, gives
    // b6, and so tests for a white pawn on b3.
    if (RelRank<Us>(s) >= 5 && (theirP & SqSet[BishopTrapSq[S::rel(s)] ^ (S::white ? 0 : 56)]))
      score -= (theirP & SqSet[GoodBishopTrapSq[S::rel(s)] ^ (S::white ? 0 : 56)]) ? Pair(80, 80) : Pair(40, 40);
  }

  for (uint64 b = P->bitboard[S::N]; b; BitClear(b)) {
    const int n = BSF(b), rank = RelRank<Us>(n);
    const uint64 A = AttN[n];
    att |= A;
    // AttK leaves out the king's own square, so it is added here. A knight on b3 checking a king
    // on a1 reaches none of a2, b1 and b2 and would otherwise not count as an attacker.
    if (A & (theirZone | theirKbit)) hit += (1 << 16) + 15;
    if (A & theirKbit) check |= SqSet[n];
    if (A & (ownZone | SqSet[ownK])) score += Pair(4, 2);
    score += Pair(6, 8) * POPCNT(A & minorMob & InFront<Us>(RANK_OF(n)));
    if (A & theirP & ~theirPatt) score += Pair(3, 4);
    if (A & theirB & ~theirPatt) score += Pair(5, 5);
    if (A & (theirR | theirQ)) {
      score += Pair(7, 10);
      w.goodAtt[Us]++;
    }
    if (theirPatt & SqSet[n]) {
      score -= Pair(5, 7);
      w.goodAtt[Them]++;
    }
    // Knight bonuses stack, and the first needs no pawn support. A white knight on d5 that no
    // black pawn can challenge, guarded by an own pawn and hitting a loose man, collects 2+2+5+2+3
    // = 14 opening and 3+3+5+2+3 = 16 endgame points.
    if (OutpostSquare(n, rank) && !(IsolatedFiles[FILE_OF(n)] & InFront<Us>(RANK_OF(n)) & theirP)) {
      score += Pair(2, 3);
      if (PawnAttackers<Us>(n) & ownP) {
        score += Pair(2, 3);
        if (A & (loose | theirZone)) {
          score += Pair(5, 5);
          if (rank == 4) score += Pair(2, 2);
          if (FILE_OF(n) == 3 || FILE_OF(n) == 4) score += Pair(3, 3);
        }
      }
    }
  }
  return score;
}

// Rook shut in by its own king, cramp against a king on the edge, and the
// own king's attack on loose pawns (after all attack maps are complete).
template <Color Us> sint32 KingAndRooks(typeEvalWork& w) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  const typePOS* P = w.P;
  const int ownK = KingSq<Us>(P), theirK = KingSq<Them>(P);
  const uint64 ownP = P->bitboard[S::P], theirP = P->bitboard[S::theirOff + wEnumP];
  sint32 score = 0;
  // Plain 5 is endgame only. The other side's map must already include its king's attacks, or a
  // pawn guarded by just the king would look loose.
  if (AttK[ownK] & theirP & ~Att<Them>(w.D)) score += 5;
  const uint64 trapped = P->bitboard[S::R] & RookTrapped[ownK];
  if (trapped) {
    const int r = FirstSquare<Us>(trapped);
    // The less the pawn in front of the shut-in rook has advanced, the higher the charge, in the
    // opening half alone: 50 with the pawn on its home rank, 30 on the fourth rank, nothing
    // without an own pawn ahead.
    const uint64 blockers = OpenFile<Us>(r) & ownP;
    if (blockers) score -= Pair(10 * (6 - RelRank<Us>(Rearmost<Us>(blockers))), 0);
  }
  // Empty unless the enemy king stands on the a or h file, so the test fails for other files.
  const uint64 cramp = CrampFile[FILE_OF(theirK)];
  if (cramp & (P->bitboard[S::R] | P->bitboard[S::Q]))
    score += (cramp & (ownP | theirP)) ? 5 : Pair(5, 20);
  return score;
}

// Danger to the king of colour Us: shelter plus the attack on its zone.
template <Color Us> sint32 KingSafety(const typeEvalWork& w) {
  using S = Side<Us>;
  constexpr int T = S::theirOff;
  const typePOS* P = w.P;
  const uint32 hit = w.kingHit[Us];
  int count = (int)(hit >> 16);
  // Keeps the index inside the 16-entry table when many pieces attack.
  if (count > 15) count = 15;
  // Shelter comes from the upper half of the pawn evaluation's danger word. A queen and a rook
  // plus pawn contact make count 3 and weight 65, so the attack adds 65 * 9 / 8 = 73.
  uint32 danger = ((S::white ? w.pawn->wKdanger : w.pawn->bKdanger) >> 16) + (((hit & 0xFFFF) * KingSafetyMult[count]) >> 3);
  // Without an enemy queen the danger shrinks to an eighth per remaining enemy piece: 73 against a
  // rook and a knight becomes 73 * 2 / 8 = 18, and against no pieces 0.
  if (!P->bitboard[T + wEnumQ])
    danger = (danger * (uint32)POPCNT(P->bitboard[T + wEnumR] | P->bitboard[T + wEnumN] | Bishops<S::them>(P))) >> 3;
  // Shifted into the opening half, so king danger fades out as the phase drops.
  return -(sint32)(danger << 16);
}

// Piece-dependent terms of the passed pawns of colour Us.
template <Color Us> sint32 PassedPawns(const typeEvalWork& w) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  const typePOS* P = w.P;
  const typeDYNAMIC* D = w.D;
  const uint8 files = S::white ? w.pawn->wPassedFiles : w.pawn->bPassedFiles;
  const uint64 ownP = P->bitboard[S::P];
  const int ending = D->flags & FlagEndingMask, ownK = KingSq<Us>(P);
  sint32 score = 0;
  for (int f = 0; f < 8; f++) {
    if (!(files & (1 << f)) || !(ownP & FileArray[f])) continue;
    // Of several own pawns on the file just the foremost is rated.
    const int s = Foremost<Us>(ownP & FileArray[f]), r = RelRank<Us>(s);
    if (r < 3) continue;
    const uint64 ahead = OpenFile<Us>(s);
    if (ending == EndingRooks) {
      // In a rook ending an own rook in front of its pawn blocks it, which costs more the closer
      // the pawn is to promotion.
      if (ahead & P->bitboard[S::R]) score -= r == 6 ? Pair(100, 100) : r == 5 ? Pair(25, 25) : 0;
      // Own king in front of its pawn on an edge file, confined by an enemy rook on the next file.
      // The charge is in the endgame half and doubles per rank: 4 at index 3, 32 at index 6.
      if ((ahead & SqSet[ownK]) && (CrampFile[FILE_OF(ownK)] & P->bitboard[S::theirOff + wEnumR]))
        score -= 1 << (r - 1);
    }
    if (!(P->OccupiedBW & SqSet[s + S::push])) score += PassedPawnCanMove[r];
    if (!(ahead & P->bitboard[S::OCC])) score += PassedPawnMeClear[r];
    if (!(ahead & P->bitboard[S::theirOff])) score += PassedPawnOppClear[r];
    // A square ahead spoils the bonus when the enemy attacks it and the own side does not, so both
    // maps must already hold the kings' attacks.
    if (!(ahead & Att<Them>(D) & ~Att<Us>(D))) score += PassedPawnIsFree[r];
    if (ending == EndingQueens) {
      if (r == 6 && (ahead & P->bitboard[S::Q])) score -= Pair(10, 10);
      score += RankQueenEnd[r];
    }
  }
  return score;
}

// The body of the full evaluation: the packed score S (White's view), with
// the complete attack maps written on the way.
sint32 FullScore(typePOS* P, const typePawnEval* pawn, typeEvalTerms* terms) {
  typeDYNAMIC* D = P->DYN;
  typeEvalWork w;
  w.P = P;
  w.D = D;
  w.pawn = pawn;
  const uint64 wP = P->bitboard[wEnumP], bP = P->bitboard[bEnumP];
  w.patt[WHITE] = PawnAttacks<WHITE>(wP);
  w.patt[BLACK] = PawnAttacks<BLACK>(bP);
  D->wXray = D->bXray = 0;
  D->wAtt = w.patt[WHITE];
  D->bAtt = w.patt[BLACK];
  D->bKcheck = wP & AttPw[P->bKsq];
  D->wKcheck = bP & AttPb[P->wKsq];
  // Pawn contact counts as one attacker of weight 0. Alone it adds no danger, but it raises the
  // multiplier for the pieces that join in.
  w.kingHit[BLACK] = (w.patt[WHITE] & AttK[P->bKsq]) ? 1 << 16 : 0;
  w.kingHit[WHITE] = (w.patt[BLACK] & AttK[P->wKsq]) ? 1 << 16 : 0;
  w.goodAtt[WHITE] = w.goodAtt[BLACK] = 0;

  sint32 pieces = PieceActivity<WHITE>(w) - PieceActivity<BLACK>(w);
  D->wAtt |= AttK[P->wKsq];
  D->bAtt |= AttK[P->bKsq];
  // Kings on neighbouring squares attack each other, so each is entered as a checker of the other.
  if (AttK[P->wKsq] & SqSet[P->bKsq]) {
    D->bKcheck |= SqSet[P->wKsq];
    D->wKcheck |= SqSet[P->bKsq];
  }
  pieces += KingAndRooks<WHITE>(w) - KingAndRooks<BLACK>(w);
  if (w.goodAtt[WHITE] >= 2) pieces += Pair(15, 25);
  if (w.goodAtt[BLACK] >= 2) pieces -= Pair(15, 25);
  const sint32 king = KingSafety<WHITE>(w) - KingSafety<BLACK>(w);
  const sint32 passed = PassedPawns<WHITE>(w) - PassedPawns<BLACK>(w);
  if (terms) *terms = {(sint32)D->STATIC, (sint32)pawn->SCORE, pieces, king, passed};
  return (sint32)D->STATIC + (sint32)pawn->SCORE + pieces + king + passed;
}

// Material of the current position: the table entry, or plain sums outside it.
void MaterialOf(typePOS* P, int* matval, int* token, uint8* flags) {
  typeDYNAMIC* D = P->DYN;
  // The top bit marks material that cannot index the table directly. The men are recounted here
  // because captures may have brought the position back within the table's limits.
  if (D->material & 0x80000000) {
    auto n = [&](int code) { return POPCNT(P->bitboard[code]); };
    bool inside = true;
    for (int off = 0; off <= 8; off += 8)
      if (n(off + wEnumQ) > 1 || n(off + wEnumR) > 2 || n(off + wEnumBL) > 1 || n(off + wEnumBD) > 1 ||
          n(off + wEnumN) > 2)
        inside = false;
    if (!inside || ((D->material >> 8) & 0x7FFFFF) >= (uint32)MATERIAL_TABLE_SIZE) {
      const typeMaterialSum m = MaterialValue(P);
      *matval = m.value;
      *token = m.token;
      *flags = (uint8)m.flags;
      return;
    }
    // The counts fit again, so the mark is dropped and later calls for this record go straight to
    // the table.
    D->material &= 0x7FFFFFFF;
  }
  const typeMATERIAL& e = MATERIAL[(D->material >> 8) & 0x7FFFFF];
  *matval = e.Value;
  *token = e.token;
  *flags = e.flags;
}

// Learns, per moved piece and from-to squares, how much a quiet move can improve the mover's
// positional score. A larger gain replaces the entry, a smaller one lowers it by 1: entry 30
// becomes 45 after a gain of 45, but 29 after a gain of 10.
void AdjustPositionalGain(typePOS* P, uint32 move) {
  typeDYNAMIC* D = P->DYN;
  if (!move || D <= P->DYN_ROOT) return;
  const typeDYNAMIC* parent = D - 1;
  // A lazy parent holds just an estimate, and a capture changes more than the move's own
  // placement, so neither teaches anything.
  if (parent->lazy || D->cp) return;
  // The side to move is not the one that moved: with White to move, Black gained whatever White's
  // score lost.
  int gain = P->wtm ? parent->PositionalValue - D->PositionalValue : D->PositionalValue - parent->PositionalValue;
  if (gain > 32767) gain = 32767;
  if (gain < -32767) gain = -32767;
  sint16& entry = TablesOf(P->cpu).positional_gain[P->sq[TO(move)]][move & 0xFFF];
  if (gain >= entry)
    entry = (sint16)gain;
  else if (entry > -32767)
    entry--;
}

// The king of colour Us (the side to move) has no moves and only pawns that
// cannot move: nothing to win against it.
template <Color Us> bool Blocked(const typePOS* P) {
  using S = Side<Us>;
  const typeDYNAMIC* D = P->DYN;
  const int K = KingSq<Us>(P);
  const uint64 ownP = P->bitboard[S::P];
  if (P->bitboard[S::OCC] != (ownP | SqSet[K])) return false;
  if (Forward<Us>(ownP) & ~P->OccupiedBW) return false;
  if (AttK[K] & ~Att<S::them>(D)) return false;
  // A king without squares but in check is not stalemated, so the score must stand.
  return !(Us == WHITE ? D->wKcheck : D->bKcheck);
}

// Us ahead with a lone minor piece and pawns that cannot win.
template <Color Us> bool LoneMinorDraw(const typePOS* P) {
  using S = Side<Us>;
  const uint64 ownP = P->bitboard[S::P], theirP = P->bitboard[S::theirOff + wEnumP];
  const int theirK = KingSq<S::them>(P);
  if (!ownP) return true;
  auto near = [&](int corner) { return ((AttK[corner] | SqSet[corner]) & SqSet[theirK]) != 0; };
  // With a bishop, the draw needs all pawns on one edge file, a promotion corner the bishop does
  // not control, and the defending king on or next to that corner: White pawns on the h file, a
  // light-squared bishop, Black king on g8.
  if (Bishops<Us>(P)) {
    const bool bishopDark = P->bitboard[S::BD] != 0;
    for (int file : {0, 7}) {
      if (ownP & ~FileArray[file]) continue;
      const int promotion = S::rel(file ? H8 : A8);
      if (bishopDark == ((DARK & SqSet[promotion]) != 0) || !near(promotion)) continue;
      const int pawn = S::rel(file ? H5 : A5), stop = S::rel(file ? H6 : A6), lever = S::rel(file ? G7 : B7);
      // Exempts one formation from the draw: pawn on h5 against exactly h6 and g7, or its mirror
      // images.
      if ((ownP & SqSet[pawn]) && theirP == (SqSet[stop] | SqSet[lever])) continue;
      return true;
    }
    return false;
  }
  // With a knight, just a single edge pawn on the seventh rank counts as drawn, with the defending
  // king at the promotion corner.
  if (POPCNT(ownP) != 1) return false;
  for (int file : {0, 7})
    if ((ownP & SqSet[S::rel(file ? H7 : A7)]) && near(S::rel(file ? H8 : A8))) return true;
  return false;
}

int ChebyshevTo(int from, int corner, bool smaller) {
  const int df = abs(FILE_OF(from) - FILE_OF(corner)), dr = abs(RANK_OF(from) - RANK_OF(corner));
  return smaller ? (df < dr ? df : dr) : (df > dr ? df : dr);
}

// King, bishop and knight against king: how far the lone king is from the
// corners where it can be mated.
int BishopKnightCorner(const typePOS* P, bool whiteWins) {
  const int loser = whiteWins ? P->bKsq : P->wKsq;
  const bool dark = P->bitboard[whiteWins ? wEnumBD : bEnumBD] != 0;
  const int c1 = dark ? A1 : H1, c2 = dark ? H8 : A8;
  const int D1 = ChebyshevTo(loser, c1, false), D2 = ChebyshevTo(loser, c2, false);
  const int m1 = ChebyshevTo(loser, c1, true), m2 = ChebyshevTo(loser, c2, true);
  // The farther the lone king is from the nearer mating corner, the more the winner's score is
  // cut. Against a dark-squared bishop a king on e4 costs 20 * 4 + 10 * 3 = 110, and one on a1 or
  // h8 costs 0.
  return 20 * (D1 < D2 ? D1 : D2) + 10 * (m1 < m2 ? m1 : m2);
}

// Steps a-h of the final value, from the interpolated packed score (White's view).
int FinalValue(typePOS* P, sint32 S, int matval, int TOKEN, const typePawnEval& pawn) {
  const typeDYNAMIC* D = P->DYN;
  int v = Interpolate(S, D->material & 0xFF);
  // TOKEN scales out of 128, so 128 leaves the value as it is and 64 halves it.
  v = (v + matval) * TOKEN / 128;
  // The draw weight of the side that is ahead takes its share of the first 100 points only: with
  // weight 32, 80 becomes 40 and 300 becomes 250.
  if (v <= 0)
    v += pawn.bDrawWeight * (-v < 100 ? -v : 100) / 64;
  else
    v -= pawn.wDrawWeight * (v < 100 ? v : 100) / 64;
  if (D->flags & FlagBishopKnightMate) {
    const bool whiteWins = (P->bitboard[wEnumN] | Bishops<WHITE>(P)) != 0;
    const int amount = BishopKnightCorner(P, whiteWins);
    v += whiteWins ? -amount : amount;
  }
  if (D->reversible > 50) {
    // Fades the score as reversible plies pile up: 63/64 at 51, 24/64 at 90, and 0 from 114 on.
    int factor = 114 - D->reversible;
    if (factor < 0) factor = 0;
    v = factor * v / 64;
  }
  if (v <= 0 && P->wtm && !(D->flags & FlagWhitePieces) && Blocked<WHITE>(P)) v = 0;
  if (v > 0 && !P->wtm && !(D->flags & FlagBlackPieces) && Blocked<BLACK>(P)) v = 0;
  if (v <= 0 && (D->flags & FlagBlackLoneMinor) && LoneMinorDraw<BLACK>(P)) v = 0;
  if (v > 0 && (D->flags & FlagWhiteLoneMinor) && LoneMinorDraw<WHITE>(P)) v = 0;
  // Each round uses random_bits bits for the size and one more for the sign. With 3 bits and 2
  // rounds the value moves by at most 14 either way.
  if (SETTINGS.random_count > 0) {
    uint32 r = Random32((int)P->cpu);
    for (int i = 0; i < SETTINGS.random_count; i++) {
      int x = (int)(r & ((1u << SETTINGS.random_bits) - 1));
      r >>= SETTINGS.random_bits;
      if (!(r & 1)) x = -x;
      r >>= 1;
      v += x;
    }
  }
  return v;
}

}  // namespace

typeMaterialSum MaterialValue(const typePOS* POSITION) {
  auto n = [&](int code) { return POPCNT(POSITION->bitboard[code]); };
  typeMaterialSum m;
  m.value = 975 * (n(wEnumQ) - n(bEnumQ)) + 500 * (n(wEnumR) - n(bEnumR)) +
            325 * (n(wEnumBL) + n(wEnumBD) - n(bEnumBL) - n(bEnumBD)) + 325 * (n(wEnumN) - n(bEnumN)) +
            100 * (n(wEnumP) - n(bEnumP));
  if (n(wEnumBL) && n(wEnumBD)) m.value += 50;
  if (n(bEnumBL) && n(bEnumBD)) m.value -= 50;
  const uint64 wPieces = wBitboardOcc & ~wBitboardP & ~wBitboardK, bPieces = bBitboardOcc & ~bBitboardP & ~bBitboardK;
  m.flags = (wPieces ? FlagWhitePieces : 0) | (bPieces ? FlagBlackPieces : 0);
  // Full scale: material outside the table gets no drawish scaling.
  m.token = 128;
  return m;
}

void ResetPositionalGain() {
  ForEachThreadTables([](ThreadTables& t) { memset(t.positional_gain, 0, sizeof t.positional_gain); });
}

void InitRandom32(uint64 x) {
  const uint64 M = 0xB18EC564FF729005ULL, A = 0x86EE25701B5E244FULL;
  uint64 s = x;
  // Chains the states, so each thread starts from a different value derived from the one seed.
  for (typeRand& r : Rand) r.RandKey = s = s * M + A;
}

uint32 Random32(int cpu) {
  uint64& s = Rand[cpu % MAX_CPUS].RandKey;
  s = s * 0x07913CC52088A6CFULL + 0x99F2E6BB0313CA0DULL;
  // Drops the lowest 18 bits, which in a generator modulo a power of two repeat with short
  // periods.
  return (uint32)(s >> 18);
}

// The window min to max is in the view of the side that just moved, and move is the move that led
// here, or 0 for none.
void Eval(typePOS* POSITION, int min, int max, uint32 move) {
  typeDYNAMIC* D = POSITION->DYN;
  int matval, TOKEN;
  uint8 flags;
  MaterialOf(POSITION, &matval, &TOKEN, &flags);
  D->flags = flags;
  D->exact = 0;

  int hashed;
  // Only triple-base results lie beyond 15000. Where the triple bases may
  // answer (loaded, at most five men), an entry is used only when it is of the
  // kind this search computes: while the search runs without the bases (its
  // root is answered by them) an exact entry, left by the root's own
  // evaluation or an earlier search, would draw it back to positions already
  // seen instead of making progress; with the bases on, a plain entry left by
  // such a search would hide their answer.
  const bool fewMen = SETTINGS.tarno_load && POPCNT(POSITION->OccupiedBW) <= 5;
  if (EvalHashProbe(POSITION->cpu, D->HASH, &hashed) &&
      (!fewMen || (hashed < -15000 || hashed > 15000) == SETTINGS.search_tarno_bases)) {
    D->lazy = 0;
    D->Value = hashed;
    Mobility(POSITION);
    // Turned to White's view before material comes off: Black to move, a stored 40 and material
    // 100 give -140.
    D->PositionalValue = (POSITION->wtm ? hashed : -hashed) - matval;
    AdjustPositionalGain(POSITION, move);
    D->exact = hashed < -15000 || hashed > 15000;
    return;
  }

  if (fewMen && SETTINGS.search_tarno_bases) {
    Mobility(POSITION);
    int v;
    if (TRIPLE_VALUE(POSITION, &v)) {
      // Fewer men and a shorter path from the root score higher, so a win makes progress: four men
      // at height 10 give 21000 - 512 - 640 = 19848.
      const int X = 21000 - 128 * POPCNT(POSITION->OccupiedBW) - 64 * POSITION->height;
      const int own = POSITION->wtm ? matval : -matval;
      D->Value = v == 0 ? 0 : v > 0 ? own + X : own - X;
      // Marks PositionalValue 0 as no real measurement, so children learn no gain from it and
      // widen their lazy margin.
      D->lazy = 1;
      D->PositionalValue = 0;
      EvalHashStore(POSITION->cpu, D->HASH, D->Value);
      D->exact = 1;
      AddTbHits(POSITION, 1);
      return;
    }
  }

  typePawnEval PAWN_INFO;
  bool pawnValid = PawnHashProbe(D->PAWN_HASH, &PAWN_INFO);
  const int phase = D->material & 0xFF;
  if (phase == 0) {
    if (POSITION->wtm)
      KingPawnWhite(POSITION, matval, TOKEN, &PAWN_INFO);
    else
      KingPawnBlack(POSITION, matval, TOKEN, &PAWN_INFO);
    return;
  }

  // The lazy decision below reads the pawn file counts, so they must be filled in first.
  if ((flags & (FlagWhiteLoneMinor | FlagBlackLoneMinor)) && !pawnValid) {
    PawnEval(POSITION, &PAWN_INFO);
    pawnValid = true;
  }
  // In these endings the draw rules or the mating-corner term can move the value far from any
  // estimate, so the full pass is required.
  const bool noLazy = ((flags & FlagWhiteLoneMinor) && PAWN_INFO.wPfile_count <= 1) ||
                      ((flags & FlagBlackLoneMinor) && PAWN_INFO.bPfile_count <= 1) || (flags & FlagBishopKnightMate);
  if (!noLazy && D > POSITION->DYN_ROOT) {
    const typeDYNAMIC* parent = D - 1;
    sint32 d = 0;
    if (move) {
      const int to = TO(move), p = POSITION->sq[to];
      // Updates the parent's score by the moved piece's change of square and, after a capture, by
      // the removed piece's square value. Material itself is already in matval.
      d = PieceSquareValue[p][to] - PieceSquareValue[p][FROM(move)];
      if (D->cp) d -= PieceSquareValue[D->cp][to];
    }
    const int estimate = parent->PositionalValue + Interpolate(d, phase);
    const int total = estimate + matval;
    const int L = parent->lazy;
    const int seen = POSITION->wtm ? -total : total;  // the mover's view
    // The margin grows by 16 for each lazy ancestor in a row, since every estimate builds on the
    // previous one and errors add up. A full evaluation resets the count to 0.
    if (seen < min - 16 * L || seen > max + 16 * L) {
      D->lazy = (uint8)(L + 1);
      D->Value = POSITION->wtm ? total : -total;
      D->PositionalValue = estimate;
      // The attack data FullScore would have written is not produced on this path, so Mobility
      // runs instead.
      Mobility(POSITION);
      return;
    }
  }

  if (!pawnValid) PawnEval(POSITION, &PAWN_INFO);
  const sint32 S = FullScore(POSITION, &PAWN_INFO, nullptr);
  const int v = FinalValue(POSITION, S, matval, TOKEN, PAWN_INFO);
  D->lazy = 0;
  D->Value = POSITION->wtm ? v : -v;
  D->PositionalValue = v - matval;
  EvalHashStore(POSITION->cpu, D->HASH, D->Value);
  AdjustPositionalGain(POSITION, move);
}

void EvalReport(typePOS* POSITION) {
  typeDYNAMIC* D = POSITION->DYN;
  // The huge window rules out the lazy exit, so the report does not show an estimate.
  Eval(POSITION, -0x7fff0000, 0x7fff0000, 0);
  const int value = POSITION->wtm ? D->Value : -D->Value;
  int matval, TOKEN;
  uint8 flags;
  MaterialOf(POSITION, &matval, &TOKEN, &flags);
  typePawnEval pawn;
  if (!PawnHashProbe(D->PAWN_HASH, &pawn)) PawnEval(POSITION, &pawn);
  const int phase = D->material & 0xFF;
  SEND("info string eval %d (white view)\n", value);
  SEND("info string material %d token %d flags 0x%02x phase %d\n", matval, TOKEN, flags, phase);
  auto line = [&](const char* name, sint32 packed) {
    SEND("info string %s %d (opening %d endgame %d)\n", name, Interpolate(packed, phase), OpeningOf(packed),
         EndgameOf(packed));
  };
  if (phase == 0) {
    line("piece-square", (sint32)D->STATIC);
    line("pawn structure", (sint32)pawn.SCORE);
    typeKingPawnDetail detail;
    // KingPawn runs again just to fill in the detail, so the attack maps are saved and put back
    // around it.
    const uint64 wAtt = D->wAtt, bAtt = D->bAtt;
    if (POSITION->wtm)
      KingPawn<WHITE>(POSITION, matval, TOKEN, &pawn, &detail);
    else
      KingPawn<BLACK>(POSITION, matval, TOKEN, &pawn, &detail);
    D->wAtt = wAtt;
    D->bAtt = bAtt;
    SEND("info string pawn ending base %d race %d leaders %d %d\n", detail.base, detail.race, detail.WhiteLeader,
         detail.BlackLeader);
    return;
  }
  typeEvalTerms t;
  // Repeats the pass to split the sum into terms. They do not add up to the printed value, because
  // material, scaling and the draw rules come later, in FinalValue.
  FullScore(POSITION, &pawn, &t);
  line("piece-square", t.pieceSquare);
  line("pawn structure", t.pawns);
  line("piece terms", t.pieces);
  line("king safety", t.kingSafety);
  line("passed pawns", t.passedPawns);
}
