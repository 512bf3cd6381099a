/*
 * Builds the two extra move lists that NextMove uses after captures. QuietChecks gathers
 * discovered checks, checking pawn captures, direct piece checks and pawn pushes, and adds no sort
 * key, so its entries stay in that order. PositionalMoves keeps moves to empty squares by their
 * recorded gain and sorts on it. Both read the attack maps of the current ply record, and a move
 * that exposes the own king can still be listed, so the caller must test legality after making it.
 */
#include "moves/quiet_checks.h"

#include "hash/thread_tables.h"
#include "moves/history.h"
#include "moves/move_list.h"
#include "moves/side_moves.h"
#include "moves/SEE.h"

namespace {

inline typeMoveList* Add(typeMoveList* L, int fr, int to) {
  L->move = MakeMoveWord(fr, to);
  return L + 1;
}
inline typeMoveList* AddAll(typeMoveList* L, int fr, uint64 dests) {
  for (; dests; BitClear(dests)) L = Add(L, fr, BSF(dests));
  return L;
}

}  // namespace

template <Color Us> typeMoveList* QuietChecks(typePOS* POSITION, typeMoveList* LIST, uint64 mask) {
  using S = Side<Us>;
  using O = Side<S::them>;
  typePOS* const P = POSITION;
  const typeDYNAMIC* D = P->DYN;
  const uint64* bb = P->bitboard;
  // Enemy pieces outside mask remain valid destinations. When LowDepth drops pawns from its
  // target, for example, a checking capture of a pawn is found here.
  const uint64 T = ~mask & ~bb[S::OCC];
  const uint64 theirs = bb[O::OCC];
  const int kSq = S::white ? P->bKsq : P->wKsq;
  const uint64 xray = OurXray<Us>(D);
  constexpr int push = S::push;
  // With push 8 for White these are 9 and 7; with -8 for Black they are -7 and -9.
  constexpr int capH = push + 1, capA = push - 1;  // file + 1 and file - 1 captures
  auto relRank = [](int sq) { return S::relRank(RANK_OF(sq)); };
  typeMoveList* L = LIST;

  // Discovered checks: a piece that alone shields their king from our slider.
  for (uint64 b = xray & bb[S::OCC]; b; BitClear(b)) {
    const int s = BSF(b);
    const int piece = P->sq[s] - S::off;
    if (piece == wEnumP) {
      if (relRank(s) > 5) continue;  // promotions come with the captures
      // A pawn on their king's file stays on the line it shields when pushed, so only a capture
      // can uncover the check.
      if (FILE_OF(s) != FILE_OF(kSq) && !P->sq[s + push]) {
        L = Add(L, s, s + push);
        if (relRank(s) == 1 && !P->sq[s + 2 * push]) L = Add(L, s, s + 2 * push);
      }
      // The file tests stop the offset from wrapping round to the opposite edge of the board.
      if (FILE_OF(s) != 7 && (SqSet[s + capH] & theirs & T)) L = Add(L, s, s + capH);
      if (FILE_OF(s) != 0 && (SqSet[s + capA] & theirs & T)) L = Add(L, s, s + capA);
    } else if (piece == wEnumN) {
      L = AddAll(L, s, AttN[s] & T);
    } else if (piece == wEnumBL || piece == wEnumBD) {
      // A bishop that shields must stand on a rank or file line, as on a diagonal it would already
      // give check, so each of its moves opens the line. The rook case mirrors this, and a queen
      // would attack the king along either kind of line, hence no branch for her.
      L = AddAll(L, s, AttB(P, s) & T);
    } else if (piece == wEnumR) {
      L = AddAll(L, s, AttR(P, s) & T);
    } else if (piece == wEnumK) {
      const bool sharesOrtho = FILE_OF(s) == FILE_OF(kSq) || RANK_OF(s) == RANK_OF(kSq);
      // The king uncovers the slider only by leaving the shared line, so the mask is chosen by
      // whether that line is a rank or file, or a diagonal.
      L = AddAll(L, s, AttK[s] & T & ~TheirAtt<Us>(D) & (sharesOrtho ? NON_ORTHO[kSq] : NON_DIAG[kSq]));
    }
  }

  // Pawn captures onto a square that attacks their king.
  const uint64 pawnCheckSquares = S::white ? AttPw[kSq] : AttPb[kSq];
  // Captures on the last rank promote, and the words built here carry no promotion piece.
  const uint64 lastRank = S::white ? RankArray[7] : RankArray[0];
  // No pawn of ours captures onto our own first rank; leaving it out also
  // keeps the origin square on the board when their king stands on our second rank.
  const uint64 firstRank = S::white ? RankArray[0] : RankArray[7];
  const uint64 pawnCaps = pawnCheckSquares & theirs & T & ~lastRank & ~firstRank;
  for (uint64 b = pawnCaps; b; BitClear(b)) {
    // For White with their king on e5 (36), the checking squares are d4 (27) and f4 (29).
    // Capturing on d4 from e3 gives 27 - 7 = 20; the second loop finds c3 as 27 - 9 = 18.
    const int to = BSF(b), fr = to - capA;
    if (FILE_OF(to) != 7 && P->sq[fr] == S::P) L = Add(L, fr, to);
  }
  for (uint64 b = pawnCaps; b; BitClear(b)) {
    const int to = BSF(b), fr = to - capH;
    if (FILE_OF(to) != 0 && P->sq[fr] == S::P) L = Add(L, fr, to);
  }

  // Direct checks of the pieces, kept only when the piece is safe there.
  const uint64 pinned = xray;
  // A guard that stands in the xray set is not counted as cover.
  auto theirPawnCovers = [&](int to) { return (S::white ? AttPb[to] : AttPw[to]) & bb[O::P] & ~pinned; };
  auto theirKnightCovers = [&](int to) { return AttN[to] & bb[O::N] & ~pinned; };
  auto directChecks = [&](uint64 pieces, auto reach, uint64 checkSquares, bool knightMatters) {
    for (; pieces; BitClear(pieces)) {
      const int fr = BSF(pieces);
      for (uint64 d = reach(fr) & T & checkSquares; d; BitClear(d)) {
        const int to = BSF(d);
        // Cover by a pawn rules the square out before the costlier SEE. A knight's cover does so
        // only for queens and rooks; for bishops and knights SEE decides.
        if (theirPawnCovers(to) || (knightMatters && theirKnightCovers(to))) continue;
        const uint32 m = MakeMoveWord(fr, to);
        if (SEE<Us>(P, m)) (L++)->move = m;
      }
    }
  };
  // Sliding attacks are symmetric, so the squares a bishop or rook would reach from the king are
  // those from which one checks it.
  const uint64 kDiag = AttB(P, kSq), kOrtho = AttR(P, kSq);
  directChecks(bb[S::Q], [&](int s) { return AttQ(P, s); }, kDiag | kOrtho, true);
  directChecks(bb[S::R], [&](int s) { return AttR(P, s); }, kOrtho, true);
  directChecks(bb[S::BL] | bb[S::BD], [&](int s) { return AttB(P, s); }, kDiag, false);
  directChecks(bb[S::N], [&](int s) { return AttN[s]; }, AttN[kSq], false);

  // Pawn pushes onto a square that attacks their king.
  if (S::relRank(RANK_OF(kSq)) >= 3) {
    // Here d lies diagonally in front of their king, never on the last rank, so no push promotes.
    // With White to move and the king on e5 (36), d is f4 (29) or d4 (27); f4 is reached from f3
    // (21), or from f2 (13) by a double step through an empty f3.
    auto pushTo = [&](int d) {
      if (P->sq[d]) return;
      auto supported = [&](int origin) {
        // A rook or queen on the pawn's file counts as support too, because the pawn may block its
        // view of d until it moves.
        return (OurAtt<Us>(D) & SqSet[d]) ||
               (LineAttack(DIR_FILE, origin, P->OccupiedL90) & (bb[S::R] | bb[S::Q]));
      };
      const int one = d - push;
      if (P->sq[one] == S::P) {
        if (supported(one)) {
          const uint32 m = MakeMoveWord(one, d);
          if (SEE<Us>(P, m)) (L++)->move = m;
        }
      } else if (S::relRank(RANK_OF(kSq)) == 4 && !P->sq[one] && P->sq[one - push] == S::P) {
        if (supported(one - push)) {
          const uint32 m = MakeMoveWord(one - push, d);
          if (SEE<Us>(P, m)) (L++)->move = m;
        }
      }
    };
    if (FILE_OF(kSq) != 7) pushTo(kSq - push + 1);
    if (FILE_OF(kSq) != 0) pushTo(kSq - push - 1);
  }
  L->move = 0;
  return L;
}

template <Color Us> typeMoveList* PositionalMoves(typePOS* POSITION, typeMoveList* LIST, int av) {
  using S = Side<Us>;
  typePOS* const P = POSITION;
  const uint64* bb = P->bitboard;
  const uint64 empty = ~P->OccupiedBW;
  typeMoveList* L = LIST;
  auto offer = [&](int fr, int to) {
    const uint32 m = MakeMoveWord(fr, to);
    const int g = TablesOf(P->cpu).positional_gain[P->sq[fr]][m & 0xfff];
    // The gain becomes the upper half of the word, so 40 gives 0x280000. A negative gain would
    // turn into a large unsigned key and sort first, so best-first order relies on av not being
    // negative.
    if (g >= av) (L++)->move = m | ((uint32)(uint16)g << 16);
  };
  // Pawn pushes from the second to the sixth rank, by destination.
  const uint64 pawns = bb[S::P] & ~(S::white ? RankArray[6] | RankArray[7] : RankArray[1] | RankArray[0]);
  uint64 single = (S::white ? pawns << 8 : pawns >> 8) & empty;
  for (uint64 b = single; b; BitClear(b)) {
    const int to = BSF(b), fr = to - S::push;
    // The single step has already proved the square in between empty, so only the square beyond
    // needs testing.
    if (S::relRank(RANK_OF(to)) == 2 && (SqSet[to + S::push] & empty)) offer(fr, to + S::push);
    offer(fr, to);
  }
  auto pieceMoves = [&](uint64 pieces, auto reach) {
    for (; pieces; BitClear(pieces)) {
      const int fr = BSF(pieces);
      for (uint64 d = reach(fr) & empty; d; BitClear(d)) offer(fr, BSF(d));
    }
  };
  pieceMoves(bb[S::N], [](int s) { return AttN[s]; });
  pieceMoves(bb[S::BL], [&](int s) { return AttB(P, s); });
  pieceMoves(bb[S::BD], [&](int s) { return AttB(P, s); });
  pieceMoves(bb[S::R], [&](int s) { return AttR(P, s); });
  pieceMoves(bb[S::Q], [&](int s) { return AttQ(P, s); });
  pieceMoves(bb[S::K], [&](int s) { return AttK[s] & ~TheirAtt<Us>(P->DYN); });
  L->move = 0;
  SortDescending(LIST, L);
  return L;
}

template typeMoveList* QuietChecks<WHITE>(typePOS*, typeMoveList*, uint64);
template typeMoveList* QuietChecks<BLACK>(typePOS*, typeMoveList*, uint64);
template typeMoveList* PositionalMoves<WHITE>(typePOS*, typeMoveList*, int);
template typeMoveList* PositionalMoves<BLACK>(typePOS*, typeMoveList*, int);
