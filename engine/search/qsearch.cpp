#include "search/qsearch.h"

#include "search/node_steps.h"
#include "moves/quiet_checks.h"

namespace {

// Child of a null-window quiescence node; the move has been made and evaluated.
// A quiet check whose piece stays on the shielded line gives no check after
// all; it goes to the plain search, which needs no checker.
template <Color Us> inline int QsearchChild(typePOS* P, int VALUE, int depth) {
  constexpr Color Them = Side<Us>::them;
  const typeDYNAMIC* C = P->DYN;
  if (C->exact) return -C->Value;
  if (GivesCheck<Us>(P)) return -QsearchCheck<Them>(P, 1 - VALUE, depth);
  return -Qsearch<Them>(P, 1 - VALUE, depth);
}

// Hash probe of both null-window functions: any stored bound answers the
// quiescence search, whatever its depth. True when the node is answered.
inline bool QProbe(const typeDYNAMIC* D, int VALUE, int& cut, uint32& trans) {
  HashMovePick pick;
  bool hit = false;
  ForEachMatch(D->HASH, [&](typeHash* e) {
    if (hit) return;
    if (e->DepthLower && e->ValueUpper >= VALUE) hit = true, cut = e->ValueUpper;
    else if (e->DepthUpper && e->ValueLower < VALUE) hit = true, cut = e->ValueLower;
    else pick.offer(e);
    if (hit) RefreshAge(e);
  });
  trans = pick.move;
  return hit;
}

// Makes, evaluates and searches one move; true when the node is decided: a
// fail high (stored, value in v) or a stop (v = 0).
template <Color Us>
inline bool QChild(typePOS* P, uint32 mv, int VALUE, int depth, int& best, int& v) {
  typeDYNAMIC* D = P->DYN;
  MakeMove<Us>(P, mv);
  Eval(P, VALUE - 150, VALUE + 150, mv);
  if (Illegal<Us>(P)) {
    UndoMove<Us>(P, mv);
    return false;
  }
  v = QsearchChild<Us>(P, VALUE, depth);
  UndoMove<Us>(P, mv);
  if (Stopped(P)) return v = 0, true;
  if (v > best) {
    best = v;
    if (v >= VALUE) {
      HashLower(D->HASH, mv, 1, v);
      return true;
    }
  }
  return false;
}

// All pieces of their side: the widest capture target.
template <Color Us> inline uint64 TheirPieces(const typePOS* P) { return P->bitboard[Side<Us>::theirOff]; }

}  // namespace

template <Color Us> int Qsearch(typePOS* POSITION, int VALUE, int depth) {
  using O = Side<Side<Us>::them>;
  typePOS* const P = POSITION;
  if (VALUE < -29999) return -29999;
  if (VALUE > 29999) return 29999;
  if (DrawOrStopped(P)) return 0;
  typeDYNAMIC* D = P->DYN;
  if (QuiescenceEnds(P, depth)) return D->Value;

  int cut = 0;
  uint32 trans;
  if (QProbe(D, VALUE, cut, trans)) return cut;

  int best = D->Value + 5;
  if (best >= VALUE) return best;
  uint64 TARGET = TheirPieces<Us>(P);
  if (best < VALUE - 160) {
    TARGET ^= P->bitboard[O::P];
    if (best < VALUE - 500) {
      TARGET ^= P->bitboard[O::N] | P->bitboard[O::BL] | P->bitboard[O::BD];
      if (best < VALUE - 800) TARGET ^= P->bitboard[O::R];
    }
    if (OurAtt<Us>(D) & P->bitboard[O::P]) best += 160;
  }

  typeMoveList LIST[MAX_LIST];
  Captures<Us>(P, LIST, TARGET);
  for (typeMoveList* l = LIST; l->move; l++)
    if ((l->move & 0x7fff) == trans) l->move = (l->move & 0xffff) | 0xffff0000;

  uint32 index = 0, m;
  while ((m = SelectNext(LIST, index))) {
    const uint32 mv = m & 0x7fff;
    if (!(m & 0x300000) && mv != trans && !(SqSet[FROM(m)] & OurXray<Us>(D)) && !SEE<Us>(P, m)) continue;
    int v;
    if (QChild<Us>(P, mv, VALUE, depth - 1, best, v)) return v;
  }

  if (depth >= -1 && D->Value >= VALUE - 100 - (12 << (depth + 4))) {
    QuietChecks<Us>(P, LIST, TARGET);
    for (typeMoveList* l = LIST; l->move; l++) {
      const uint32 mv = l->move & 0x7fff;
      int v;
      if (QChild<Us>(P, mv, VALUE, depth - 1, best, v)) return v;
    }
  }
  HashUpper(D->HASH, 1, best);
  return best;
}

template <Color Us> int QsearchCheck(typePOS* POSITION, int VALUE, int depth) {
  typePOS* const P = POSITION;
  if (VALUE < -29999) return -29999;
  if (VALUE > 29999) return 29999;
  if (DrawOrStopped(P)) return 0;
  typeDYNAMIC* D = P->DYN;
  if (QuiescenceEnds(P, depth)) return D->Value;

  int cut = 0;
  uint32 trans;
  if (QProbe(D, VALUE, cut, trans)) return cut;

  typeMoveList LIST[MAX_LIST];
  int best, childDepth;
  QuiescenceEvasions<Us>(P, VALUE, trans, LIST, depth, best, childDepth);

  const bool hasPiece = HasPiece<Us>(D);
  int pruned = 0;
  uint32 index = 0, m;
  while ((m = SelectNext(LIST, index))) {
    const uint32 mv = m & 0x7fff;
    if (mv != trans && VALUE > -25000) {
      if ((m & 0x8000) && !SEE<Us>(P, mv)) {
        pruned++;
        continue;
      }
      if (!P->sq[TO(m)] && !(m & 0x6000) && hasPiece && D->Value + PositionalGainOf(P, mv) < VALUE + 25) {
        pruned++;
        continue;
      }
    }
    int v;
    if (QChild<Us>(P, mv, VALUE, childDepth, best, v)) return v;
  }
  if (pruned && best < -25000) best = VALUE - 1;
  HashUpper(D->HASH, 1, best);
  return best;
}

template int Qsearch<WHITE>(typePOS*, int, int);
template int Qsearch<BLACK>(typePOS*, int, int);
template int QsearchCheck<WHITE>(typePOS*, int, int);
template int QsearchCheck<BLACK>(typePOS*, int, int);
