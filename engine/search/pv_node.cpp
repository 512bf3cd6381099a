/*
 * Searches a position with an open window (ALPHA, BETA), in or out of check, and returns its value
 * together with the best move in DYN[1].move. A node first consults the hash and tablebases, then
 * finds a hash move by shallower searches of itself if needed, and may test whether that move is
 * singular. In the move loop, moves other than the hash move face a null-window search first and
 * get the open window only if they beat ALPHA. After a stop the value is meaningless, so each
 * recursive search is followed by a Stopped test once the board is restored.
 */
#include "search/pv_node.h"

#include "search/null_window_node.h"
#include "search/qsearch_pv.h"
#include "eval/evaluation.h"
#include "search/search_control.h"
#include "search/split_rules.h"
#include "smp/SMP.h"
#include "tablebase/Syzygy.h"

template <Color Us> int PVNode(typePOS* POSITION, int ALPHA, int BETA, int depth, bool check) {
  using S = Side<Us>;
  using O = Side<S::them>;
  constexpr Color Them = S::them;
  typePOS* const P = POSITION;
  if (BETA < -30000) return -30000;
  if (ALPHA > 30000) return 30000;
  if (depth < 2) return check ? PVQsearchCheck<Us>(P, ALPHA, BETA, 1) : PVQsearch<Us>(P, ALPHA, BETA, 1);
  typeDYNAMIC* D = P->DYN;
  D[1].move = 0;
  if (DrawOrStopped(P)) return 0;
  if (TooDeep(P)) return D->Value;

  HashMovePick pick;
  int hash_depth = 0, exactValue = 0;
  bool exactHit = false;
  ForEachMatch(D->HASH, [&](typeHash* e) {
    if (pick.offer(e)) D[1].move = (uint16)pick.move;
    const int d = e->DepthLower > e->DepthUpper ? e->DepthLower : e->DepthUpper;
    const int value = e->DepthLower > e->DepthUpper ? e->ValueUpper : e->ValueLower;
    if (d > hash_depth) hash_depth = d;
    // Only exact entries may end an open-window node, and during analysis not even those.
    // hash_depth keeps the deepest bound of either kind for the deepening test below.
    if ((e->flags & FLAG_EXACT) && d >= depth && !exactHit) {
      RefreshAge(e);
      if (!CONTROL.root.analysing) exactHit = true, exactValue = value;
    }
  });
  if (exactHit) return exactValue;
  if (SyzygyProbe(P, depth, &exactValue)) return exactValue;
  uint32 trans = pick.move;

  // Internal iterative deepening with the widened window.
  auto iid = [&](int d, int& v) {
    // The window is wider by depth on both sides, so a slightly different shallow value still
    // yields a move. Failing low leaves DYN[1].move at 0, hence the returned test.
    v = PVNode<Us>(P, ALPHA - depth, BETA + depth, d, check);
    return v > ALPHA - depth;
  };
  int v;
  if (!trans && depth >= 6 && depth <= 9) {
    const bool ok = iid(depth - 4, v);
    if (Stopped(P)) return 0;
    if (ok) trans = D[1].move;
  } else if (depth >= 10 && (!trans || depth > hash_depth + 8)) {
    bool ok = iid(depth - 8, v);
    if (Stopped(P)) return 0;
    if (ok) {
      trans = D[1].move;
      ok = iid(depth - 4, v);
      if (Stopped(P)) return 0;
      if (ok) trans = D[1].move;
    }
  }

  typeNEXT N;
  N.trans_move = trans;
  N.move = 0;
  N.bc = 0;
  N.mask = 0;
  N.exclude = 0;
  N.phase = TRANS;
  N.TARGET = P->bitboard[O::OCC];
  int SINGULAR = 0;
  if (check) {
    typeMoveList* end = Evasions<Us>(P, N.LIST, ~0ULL);
    for (typeMoveList* l = N.LIST; l < end; l++)
      if ((l->move & 0x7fff) == trans) l->move |= 0xffff0000u;
    OrderEvasions(P, N.LIST, end, 15);
    N.phase = EVADE_PHASE;
    const long count = end - N.LIST;
    // Few evasions count as singular from the start: one keeps the full depth, two lose one ply.
    // The count is taken before legality is tested.
    SINGULAR = count <= 1 ? 2 : count == 2 ? 1 : 0;
  }

  if (depth >= 16 && trans && SINGULAR <= 1 && MoveOK<Us>(P, trans)) {
    MakeMove<Us>(P, trans);
    Eval(P, EVAL_MIN, EVAL_MAX, trans);
    if (Illegal<Us>(P)) {
      UndoMove<Us>(P, trans);
    } else {
      // Unlike the cut node, there is no bound to test against, so the hash move's own value v is
      // found first, ten plies shallower. At depth 20 the other moves then face v - 10 and v - 20
      // at depth 10.
      v = -PVNode<Them>(P, -BETA, -ALPHA, depth - 10, GivesCheck<Us>(P));
      UndoMove<Us>(P, trans);
      if (Stopped(P)) return 0;
      const int r = depth < 24 ? depth / 2 : 12;
      auto exclude = [&](int bound) {
        return check ? ExcludeCheck<Us>(P, bound, depth - r, trans) : Exclude<Us>(P, bound, depth - r, trans);
      };
      const int v1 = exclude(v - depth / 2);
      if (Stopped(P)) return 0;
      if (v1 < v - depth / 2) {
        const int v2 = exclude(v - depth);
        if (Stopped(P)) return 0;
        SINGULAR = v2 < v - depth ? 2 : 1;
      }
    }
  }

  int best = NO_VALUE;
  uint32 good = 0, m;
  bool splitTried = false;
  for (;;) {
    // Once a move has been searched, idle threads may take the rest.
    if ((SPLIT_RETRY || !splitTried) && !check && depth >= SPLIT_DEPTH_PV && best != NO_VALUE && velb_idle()) {
      splitTried = true;
      int r;
      const bool split = VELB_SPLIT(P, &N, depth, BETA, ALPHA, SPLIT_PV, &r);
      if (Stopped(P)) return 0;
      if (split) {
        // A split value that does not beat ALPHA still leaves the earlier `good` as best move, so
        // the node ends through the normal exact store. Without such a move it is returned
        // directly.
        if (r > ALPHA || !good) return r;
        best = r;
        break;
      }
    }
    if (!(m = NextMove<Us>(P, &N))) break;
    const uint32 mv = m & 0x7fff;
    // At a PV node the bound to reach is ALPHA + 1: a repetition's 0 cannot
    // reach it from ALPHA = 0 either.
    if (ALPHA >= 0 && TakesBack(P, mv)) {
      // Also replaces NO_VALUE, so a node whose only move is a take-back is not scored as mate or
      // stalemate.
      if (best < 0) best = 0;
      continue;
    }
    const bool quiet = IsQuietMove<Us>(P, mv);
    MakeMove<Us>(P, mv);
    Eval(P, EVAL_MIN, EVAL_MAX, mv);
    if (Illegal<Us>(P)) {
      UndoMove<Us>(P, mv);
      continue;
    }
    const typeDYNAMIC* C = P->DYN;
    const bool childCheck = GivesCheck<Us>(P);
    int EXTEND;
    if (PassedPawnArrived<Us>(P, TO(mv), 40)) EXTEND = 2;
    else if (C->cp || childCheck) EXTEND = 1;
    else if (check && (C->material & 0xff) > 17) EXTEND = 1;
    else EXTEND = PassedPawnArrived<Us>(P, TO(mv), 24) ? 1 : 0;
    // SINGULAR belongs to the hash move alone; once another move comes up it is dropped for good.
    if (mv != trans) SINGULAR = 0;
    const int d = depth - 2 + (SINGULAR > EXTEND ? SINGULAR : EXTEND);

    if (C->exact) {
      v = -C->Value;
    } else {
      bool scoutLow = false;
      // The child is asked whether it reaches -ALPHA, that is, whether this move stays at or below
      // ALPHA. With d at 1 or less the open-window call goes straight to quiescence.
      if (mv != trans && d > 1) {
        if (d < 8) v = childCheck ? -LowDepthCheck<Them>(P, -ALPHA, d) : -LowDepth<Them>(P, -ALPHA, d);
        else v = childCheck ? -CutNodeCheck<Them>(P, -ALPHA, d) : -CutNode<Them>(P, -ALPHA, d);
        scoutLow = v <= ALPHA || Stopped(P);
      }
      if (!scoutLow) v = -PVNode<Them>(P, -BETA, -ALPHA, d, childCheck);
    }
    UndoMove<Us>(P, mv);
    if (Stopped(P)) return 0;
    if (v <= ALPHA && quiet && D->Value > ALPHA - 50) HistoryBad(P, mv, depth);
    if (v > best) best = v;
    if (v > ALPHA) {
      // Stored at once, so the improvement is in the table even if a stop ends the node later. The
      // raised ALPHA narrows the window for the remaining moves.
      HashLower(D->HASH, mv, depth, v);
      ALPHA = v;
      good = mv;
      if (v >= BETA) {
        if (quiet) {
          HistoryGood(P, mv, depth);
          KillerUpdate(D, mv);
        }
        return v;
      }
    }
  }

  // Moves tried after the best one have overwritten this record, so the result is written back for
  // the caller; 0 means nothing beat ALPHA.
  D[1].move = (uint16)good;
  if (best == NO_VALUE) return check ? P->height - VALUE_MATE : 0;
  if (good) {
    if (IsQuietMove<Us>(P, good)) {
      HistoryGood(P, good, depth);
      KillerUpdate(D, good);
    }
    HashExact(P, good, depth, best, FLAG_EXACT);
    return best;
  }
  HashUpper(D->HASH, depth, best);
  return best;
}

// The template body is visible only in this source file, so both colours must be instantiated here
// for other callers to link.
template int PVNode<WHITE>(typePOS*, int, int, int, bool);
template int PVNode<BLACK>(typePOS*, int, int, int, bool);
