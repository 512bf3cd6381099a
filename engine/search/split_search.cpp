#include "search/split_search.h"

#include "hash/Zobrist.h"
#include "search/null_window_node.h"
#include "search/pv_node.h"
#include "search/root_split.h"
#include "search/split_rules.h"

namespace {

// The full window of a split-point child's evaluation.
constexpr int FULL_WINDOW_MIN = -2147418112, FULL_WINDOW_MAX = 2147418112;

struct TakenMove {
  uint32 move;
  sint32 phase;  // the picker's phase and move index right after the call
  uint32 index;
  uint32 word;    // the move with the picker's flags
  sint32 count;   // the moves the node had gone through before it
  bool excluded;  // the move the picker's node must skip
};

// The move-taking step, under the split point's lock: nothing once the point
// has failed high; at the end of the moves the picker is marked exhausted so
// that every other thread gets nothing as well. PV points also read the
// current window.
template <Color Us> bool TakeMove(typePOS* P, SPLITPUNKT* sp, TakenMove& t, int* alpha = nullptr, int* beta = nullptr) {
  SmpTimedLock s(&sp->splock, (int)P->cpu, true);
  if (sp->tot) return false;
  if (alpha) {
    *alpha = sp->alpha;
    *beta = sp->beta;
  }
  typeNEXT* N = sp->MOVE_PICK;
  const uint32 m = NextMove<Us>(P, N);
  t.phase = N->phase;
  t.index = N->move;
  if (!m) {
    N->phase = FASE_0;
    return false;
  }
  t.move = m & 0x7fff;
  t.word = m;
  t.count = sp->count++;
  t.excluded = N->exclude && t.move == (N->exclude & 0x7fff);
  return true;
}

// Makes the move and evaluates the child; false (the move taken back) when
// it leaves the own king attacked.
template <Color Us> bool MakeLegal(typePOS* P, uint32 mv) {
  MakeMove<Us>(P, mv);
  Eval(P, FULL_WINDOW_MIN, FULL_WINDOW_MAX, mv);
  if (!Illegal<Us>(P)) return true;
  UndoMove<Us>(P, mv);
  return false;
}

// A quiet move that failed low loses history when the node's static value
// was near the bound.
inline void FailLowPenalty(typePOS* P, const SPLITPUNKT* sp, uint32 mv, bool quiet, int alpha) {
  if (quiet && P->DYN->Value > alpha - 50) HistoryBad(P, mv, sp->depth);
}

}  // namespace

template <Color Us, int TYPE> void NullWindowSMP(typePOS* POSITION) {
  constexpr NodeKind K = TYPE == SPLIT_CUT ? NODE_CUT : NODE_ALL;
  typePOS* const P = POSITION;
  SPLITPUNKT* sp = P->smp->SplitPoint;
  const int VALUE = sp->beta, D = sp->depth, alpha = sp->alpha;
  TakenMove t;
  while (TakeMove<Us>(P, sp, t)) {
    if (K == NODE_ALL && t.excluded) continue;
    const int cnt = t.count;
    if constexpr (SPLIT_PRUNE) {
      // The node's pruning of late quiet moves and of losing ones.
      const typeDYNAMIC* N = P->DYN;
      const bool fromXray = (SqSet[FROM(t.move)] & OurXray<Us>(N)) != 0;
      if (D < 20 && t.phase == ORDINARY_MOVES && !(t.word & 0xe000) && !fromXray && cnt > 5) {
        constexpr int scale = K == NODE_CUT ? 1 : 5, margin = 35;
        if ((scale << (D - 6)) + N->Value + PositionalGainOf(P, t.move) < VALUE + margin + 2 * cnt) continue;
      }
      if (K == NODE_ALL && D < 20 && (2 << (D - 6)) + N->Value < VALUE + 125 && t.phase == ORDINARY_MOVES &&
          P->sq[FROM(t.move)] != Side<Us>::K && !fromXray && !(t.word & 0x8000) && !SEE<Us>(P, t.move))
        continue;
    }
    const bool quiet = IsQuietMove<Us>(P, t.move);
    if (!MakeLegal<Us>(P, t.move)) continue;
    int v;
    if (SPLIT_PRUNE && !GivesCheck<Us>(P) && cnt > (K == NODE_CUT ? 2 : 5) && D < 20 && P->DYN->cp == 0 &&
        (2 << (D - 6)) - P->DYN->Value < cnt - 15 + VALUE) {
      UndoMove<Us>(P, t.move);
      continue;
    }
    if (GivesCheck<Us>(P)) {
      v = CheckChildSearch<Us, K>(P, VALUE, D - 1);
    } else if (PassedPawnArrived<Us>(P, TO(t.move), 40)) {
      v = ChildSearch<Us, K>(P, VALUE, D - 1);
    } else if (SPLIT_PRUNE && t.phase == ORDINARY_MOVES && (K == NODE_CUT || cnt > 2)) {
      // The node's reductions.
      v = ChildSearch<Us, K>(P, VALUE, K == NODE_CUT ? D - 6 - BSR(cnt + 4) : D - 2 - BSR(cnt + 1));
      if (v >= VALUE && !Stopped(P)) v = ChildSearch<Us, K>(P, VALUE, D - 2);
    } else if (!SPLIT_PRUNE && t.phase == ORDINARY_MOVES) {
      const int reduced = K == NODE_CUT ? D - 4 - BSR(t.index + 5) : D - 2 - BSR(t.index + 2);
      v = ChildSearch<Us, K>(P, VALUE, reduced > 8 ? reduced : 8);
      if (v >= VALUE) v = ChildSearch<Us, K>(P, VALUE, D - 2);
    } else {
      v = ChildSearch<Us, K>(P, VALUE, D - 2);
    }
    UndoMove<Us>(P, t.move);
    if (Stopped(P)) return;
    if (v >= VALUE) {
      velb_fail_high(sp, P, t.move);
      return;
    }
    FailLowPenalty(P, sp, t.move, quiet, alpha);
  }
}

template <Color Us> void PVNodeSMP(typePOS* POSITION) {
  constexpr Color Them = Side<Us>::them;
  typePOS* const P = POSITION;
  SPLITPUNKT* sp = P->smp->SplitPoint;
  const int D = sp->depth;
  TakenMove t;
  int alpha, beta;
  while (TakeMove<Us>(P, sp, t, &alpha, &beta)) {
    const bool quiet = IsQuietMove<Us>(P, t.move);
    if (!MakeLegal<Us>(P, t.move)) continue;
    const bool childCheck = GivesCheck<Us>(P);
    int d;
    if (PassedPawnArrived<Us>(P, TO(t.move), 40)) d = D;
    else if (P->DYN->cp || childCheck) d = D - 1;
    else d = D - 2 + (PassedPawnArrived<Us>(P, TO(t.move), 24) ? 1 : 0);

    int v = childCheck ? -CutNodeCheck<Them>(P, -alpha, d) : -CutNode<Them>(P, -alpha, d);
    if (v <= alpha) {
      UndoMove<Us>(P, t.move);
      if (Stopped(P)) return;
      FailLowPenalty(P, sp, t.move, quiet, alpha);
      continue;
    }
    // The scout beat the window it started with; another thread may have
    // raised it since, and the full search then only has to beat that.
    bool failedHigh;
    {
      SmpTimedLock s(&sp->splock, (int)P->cpu, true);
      failedHigh = sp->tot;
      if (sp->alpha > alpha) alpha = sp->alpha;
    }
    if (failedHigh || Stopped(P)) {
      UndoMove<Us>(P, t.move);
      if (Stopped(P)) return;
      if (v >= beta) velb_fail_high(sp, P, t.move);
      continue;
    }
    v = -PVNode<Them>(P, -beta, -alpha, d, childCheck);
    UndoMove<Us>(P, t.move);
    if (Stopped(P)) return;
    if (v > alpha) {
      {
        SmpTimedLock s(&sp->splock, (int)P->cpu, true);
        if (v > sp->alpha) {
          sp->alpha = sp->value = v;
          sp->good_move = t.move;
        }
      }
      HashLower(P->DYN->HASH, t.move, D, v);
      if (Stopped(P)) return;
    }
    if (v >= beta) {
      velb_fail_high(sp, P, t.move);
      return;
    }
  }
}

template void NullWindowSMP<WHITE, SPLIT_CUT>(typePOS*);
template void NullWindowSMP<BLACK, SPLIT_CUT>(typePOS*);
template void NullWindowSMP<WHITE, SPLIT_ALL>(typePOS*);
template void NullWindowSMP<BLACK, SPLIT_ALL>(typePOS*);
template void PVNodeSMP<WHITE>(typePOS*);
template void PVNodeSMP<BLACK>(typePOS*);

void velb_fail_high(SPLITPUNKT* sp, typePOS* POSITION, uint32 m) {
  {
    SmpTimedLock s(&sp->splock, (int)POSITION->cpu, true);
    if (sp->tot || Stopped(POSITION)) return;
    sp->tot = 1;
    sp->move = m;
    sp->value = sp->beta;
  }
  if (!POSITION->sq[TO(m)] && !(m & 0x6000)) HistoryGood(POSITION, m, sp->depth);
  if (sp->node_type == SPLIT_ALL) HashLowerALL(POSITION, m, sp->depth, sp->beta);
  else HashLower(POSITION->DYN->HASH, m, sp->depth, sp->beta);
  velb_stop_siblings(POSITION);
}

void velb_leave(typePOS* POSITION) {
  SPLITPUNKT* sp = POSITION->smp->SplitPoint;
  // The last thread to leave stores the point's result, unless the point
  // failed high or any thread left it on a stop: stop flags reach the records
  // one at a time, so a thread that is not stopped yet may be the last to
  // leave after a sibling abandoned its move, and its bound would ignore it.
  SmpTimedLock s(&sp->splock, (int)POSITION->cpu, true);
  if (Stopped(POSITION)) sp->abandoned = 1;
  const bool last = sp->childs-- == 1;
  // The root's results are thread 0's to store, once the point is over.
  if (!last || sp->tot || sp->abandoned || sp->node_type == SPLIT_ROOT) return;
  const uint64 key = POSITION->DYN->HASH;
  if (sp->node_type == SPLIT_ALL) {
    HashUpper(key, sp->depth, sp->value);
  } else if (sp->node_type == SPLIT_CUT) {
    HashUpperCUT(POSITION, sp->depth, sp->value);
  } else if (sp->good_move) {
    const uint32 good = sp->good_move;
    HashExact(POSITION, good, sp->depth, sp->value, FLAG_EXACT);
    if (!POSITION->sq[TO(good)] && !(good & 0x6000)) HistoryGood(POSITION, good, sp->depth);
  } else {
    HashUpper(key, sp->depth, sp->value);
  }
}

void velb_search(typePOS* POSITION) {
  SPLITPUNKT* sp = POSITION->smp->SplitPoint;
  const bool white = POSITION->wtm;
  try {
    switch (sp->node_type) {
      case SPLIT_ALL:
        white ? WhiteAllSMP(POSITION) : BlackAllSMP(POSITION);
        break;
      case SPLIT_CUT:
        white ? WhiteCutSMP(POSITION) : BlackCutSMP(POSITION);
        break;
      case SPLIT_ROOT:
        white ? RootSMP<WHITE>(POSITION) : RootSMP<BLACK>(POSITION);
        break;
      default:
        white ? WhitePVNodeSMP(POSITION) : BlackPVNodeSMP(POSITION);
    }
  } catch (...) {
    // Leaving on a halt or a recall: the point's result is incomplete.
    {
      SmpLock s(&sp->splock);
      sp->abandoned = 1;
    }
    velb_leave(POSITION);
    throw;
  }
  velb_leave(POSITION);
}
