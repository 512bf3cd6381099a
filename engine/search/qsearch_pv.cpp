#include "search/qsearch_pv.h"

#include "search/node_steps.h"
#include "search/qsearch.h"
#include "moves/quiet_checks.h"

namespace {

// Child of a PV quiescence node; the move has been made and evaluated.
template <Color Us> inline int PVChild(typePOS* P, int ALPHA, int BETA, int depth) {
  constexpr Color Them = Side<Us>::them;
  const typeDYNAMIC* C = P->DYN;
  if (C->exact) return -C->Value;
  if (GivesCheck<Us>(P)) return -PVQsearchCheck<Them>(P, -BETA, -ALPHA, depth);
  return -PVQsearch<Them>(P, -BETA, -ALPHA, depth);
}

// The same child searched by the null-window quiescence search: does the move
// beat ALPHA? Above ALPHA the value is a lower bound, else an upper bound.
template <Color Us> inline int ScoutChild(typePOS* P, int ALPHA, int depth) {
  constexpr Color Them = Side<Us>::them;
  const typeDYNAMIC* C = P->DYN;
  if (C->exact) return -C->Value;
  if (GivesCheck<Us>(P)) return -QsearchCheck<Them>(P, -ALPHA, depth);
  return -Qsearch<Them>(P, -ALPHA, depth);
}

// Makes, evaluates and searches one move. Until the node has a score to beat
// (`scout` false: neither the stand-pat value nor a move has raised or held
// ALPHA yet) the move gets the full window; after that a move has only to beat
// ALPHA, which a null window answers, and it gets the full window again only
// when it does, as at the full-width PV nodes. An open window on every move
// would work out the exact score of every capture sequence below it; where
// both sides can promote one pawn after another, that is millions of nodes
// at the horizon of a one-ply search. True when the node is decided: a value
// at or above BETA (stored) or a stop (v = 0). `storeRaise`: every value that
// raises ALPHA is stored at once.
template <Color Us>
inline bool PVTry(typePOS* P, uint32 mv, int childDepth, int& ALPHA, int BETA, int& best, uint32& good,
                  bool storeRaise, bool& scout, int& v) {
  const uint64 key = P->DYN->HASH;
  MakeMove<Us>(P, mv);
  Eval(P, EVAL_MIN, EVAL_MAX, mv);
  if (Illegal<Us>(P)) {
    UndoMove<Us>(P, mv);
    return false;
  }
  if (scout && BETA - ALPHA > 1) {
    v = ScoutChild<Us>(P, ALPHA, childDepth);
    if (v > ALPHA && !Stopped(P)) v = PVChild<Us>(P, ALPHA, BETA, childDepth);
  } else {
    v = PVChild<Us>(P, ALPHA, BETA, childDepth);
  }
  scout = true;
  UndoMove<Us>(P, mv);
  if (Stopped(P)) return v = 0, true;
  if (v > best) {
    best = v;
    if (v > ALPHA) {
      if (storeRaise) HashLower(key, mv, 1, v);
      ALPHA = v;
      good = mv;
      if (v >= BETA) {
        if (!storeRaise) HashLower(key, mv, 1, v);
        return true;
      }
    }
  }
  return false;
}

// Common hash probe of both PV functions. True when the node is answered.
inline bool PVProbe(typeDYNAMIC* D, int ALPHA, int BETA, int& value, uint32& trans) {
  HashMovePick pick;
  bool hit = false;
  ForEachMatch(D->HASH, [&](typeHash* e) {
    if (hit) return;
    if (e->flags & FLAG_EXACT) hit = true, value = e->ValueLower;
    else if (e->DepthLower && e->ValueUpper >= BETA) hit = true, value = e->ValueUpper;
    else if (e->DepthUpper && e->ValueLower <= ALPHA) hit = true, value = e->ValueLower;
    else pick.offer(e);
    if (hit) RefreshAge(e);
  });
  trans = pick.move;
  return hit;
}

}  // namespace

template <Color Us> int PVQsearch(typePOS* POSITION, int ALPHA, int BETA, int depth) {
  using O = Side<Side<Us>::them>;
  typePOS* const P = POSITION;
  if (DrawOrStopped(P)) return 0;
  if (BETA < -30000) return -30000;
  if (ALPHA > 30000) return 30000;
  typeDYNAMIC* D = P->DYN;
  if (QuiescenceEnds(P, depth)) return D->Value;
  int value = 0;
  uint32 trans;
  if (PVProbe(D, ALPHA, BETA, value, trans)) return value;

  int best = D->Value + 5;
  if (best >= BETA) return best;
  uint64 TARGET = P->bitboard[O::OCC];
  // Standing pat above ALPHA sets the score every move has to beat.
  bool scout = false;
  if (best > ALPHA) {
    ALPHA = best;
    scout = true;
  } else if (best < ALPHA - 160) {
    TARGET ^= P->bitboard[O::P];
    if (best < ALPHA - 500) {
      TARGET ^= P->bitboard[O::N] | P->bitboard[O::BL] | P->bitboard[O::BD];
      if (best < ALPHA - 800) TARGET ^= P->bitboard[O::R];
    }
    best = D->Value + 165;
  }

  uint32 good = 0;
  auto tryMove = [&](uint32 mv, int childDepth, int& v) {
    return PVTry<Us>(P, mv, childDepth, ALPHA, BETA, best, good, false, scout, v);
  };

  typeMoveList LIST[MAX_LIST];
  uint32 BAD[BAD_CAPS_LIMIT];
  int badCount = 0;
  Captures<Us>(P, LIST, TARGET);
  for (typeMoveList* l = LIST; l->move; l++)
    if ((l->move & 0x7fff) == trans) l->move = (l->move & 0xffff) | 0xffff0000;
  uint32 index = 0, m;
  int v;
  while ((m = SelectNext(LIST, index))) {
    const uint32 mv = m & 0x7fff;
    if (!(m & 0x300000) && mv != trans && badCount < BAD_CAPS_LIMIT && !SEE<Us>(P, mv)) {
      BAD[badCount++] = mv;
      continue;
    }
    if (tryMove(mv, depth - 1, v)) return v;
  }
  if (depth >= 1)
    for (int i = 0; i < badCount; i++)
      if (tryMove(BAD[i], depth - 1, v)) return v;

  if (depth >= -2 && D->Value >= ALPHA - 100 - (12 << (depth + 5))) {
    QuietChecks<Us>(P, LIST, TARGET);
    for (typeMoveList* l = LIST; l->move; l++)
      if (tryMove(l->move & 0x7fff, depth - 1, v)) return v;

    if (depth >= 0 && ALPHA <= D->Value + 150) {
      PositionalMoves<Us>(P, LIST, ALPHA - D->Value);
      for (typeMoveList* l = LIST; l->move; l++) {
        const uint32 mv = l->move & 0x7fff;
        MakeMove<Us>(P, mv);
        Eval(P, EVAL_MIN, EVAL_MAX, mv);
        const typeDYNAMIC* C = P->DYN;
        if (-C->Value < ALPHA || Illegal<Us>(P) || GivesCheck<Us>(P)) {
          UndoMove<Us>(P, mv);
          continue;
        }
        v = C->exact ? -C->Value : -PVQsearch<Side<Us>::them>(P, -BETA, -ALPHA, 0);
        UndoMove<Us>(P, mv);
        if (Stopped(P)) return 0;
        if (v > best) {
          best = v;
          if (v > ALPHA) {
            HashLower(D->HASH, mv, 1, v);
            ALPHA = v;
            good = mv;
            if (v >= BETA) return v;
          }
        }
      }
    }
  }

  if (good) HashExact(P, good, 1, best, FLAG_EXACT);
  else HashUpper(D->HASH, 1, best);
  return best;
}

template <Color Us> int PVQsearchCheck(typePOS* POSITION, int ALPHA, int BETA, int depth) {
  typePOS* const P = POSITION;
  if (DrawOrStopped(P)) return 0;
  if (BETA < -30000) return -30000;
  if (ALPHA > 30000) return 30000;
  typeDYNAMIC* D = P->DYN;
  if (QuiescenceEnds(P, depth)) return D->Value;
  int value = 0;
  uint32 trans;
  if (PVProbe(D, ALPHA, BETA, value, trans)) return value;

  typeMoveList LIST[MAX_LIST];
  int best, childDepth;
  QuiescenceEvasions<Us>(P, ALPHA, trans, LIST, depth, best, childDepth);

  uint32 good = 0, index = 0, m;
  int v;
  bool scout = false;
  while ((m = SelectNext(LIST, index)))
    if (PVTry<Us>(P, m & 0x7fff, childDepth, ALPHA, BETA, best, good, true, scout, v)) return v;
  if (good) HashExact(P, good, 1, best, FLAG_EXACT);
  else HashUpper(D->HASH, 1, best);
  return best;
}

template int PVQsearch<WHITE>(typePOS*, int, int, int);
template int PVQsearch<BLACK>(typePOS*, int, int, int);
template int PVQsearchCheck<WHITE>(typePOS*, int, int, int);
template int PVQsearchCheck<BLACK>(typePOS*, int, int, int);
