#include "search/root_multipv.h"

#include <cstring>

#include "search/search_control.h"
#include "base/settings.h"
#include "time/go_limits.h"
#include "base/clock.h"
#include "base/output.h"
#include "search/root_analysis.h"
#include "search/root_steps.h"

void APPLY_SORT(int n, typeMPV* mpv) {
  if (n <= 0 || !mpv[0].move) return;
  for (int i = 1; i < n; i++) {
    const typeMPV x = mpv[i];
    int j = i;
    while (j > 0 && mpv[j - 1].Value < x.Value) {
      mpv[j] = mpv[j - 1];
      j--;
    }
    mpv[j] = x;
  }
}

template <Color Us> int MultiPV(typePOS* POSITION, int depth) {
  constexpr Color Them = Side<Us>::them;
  typePOS* const P = POSITION;
  memset(CONTROL.mpv, 0, sizeof CONTROL.mpv);
  SEND("info depth %d\n", depth / 2);
  for (typeRootMoveList* r = CONTROL.root.move_list; r->move; r++) r->move &= 0x7fff;
  const uint64 key = P->DYN->HASH;
  // As at the single-line root: a restricted root stores nothing under its key.
  const bool store = !SearchMovesGiven() && !CONTROL.root.keep.active;
  int best = NO_VALUE, alpha = -VALUE_MATE, good = 0;

  for (int i = 0; CONTROL.root.move_list[i].move; i++) {
    const uint32 mv = CONTROL.root.move_list[i].move & 0x7fff;
    bool check;
    const int nd = MakeRootMove<Us>(P, mv, depth, check);
    AnalysisCurrmove(mv, i + 1, depth);
    int v;
    if (good < SETTINGS.multi_pv) {
      v = -PVNode<Them>(P, -VALUE_MATE, -alpha, nd, check);
    } else if (depth <= 2) {
      // Enough lines: the move only has to beat the last one, which a null
      // window answers; its exact score is wanted only when it does.
      v = -PVNode<Them>(P, -alpha - 1, -alpha, nd, check);
      if (v > alpha) v = -PVNode<Them>(P, -VALUE_MATE, -alpha, nd, check);
    } else {
      v = AnalysisScout<Us>(P, alpha, VALUE_MATE, nd, check);
    }
    UndoMove<Us>(P, mv);
    if (Stopped(P)) return 0;
    if (v <= alpha) continue;
    if (v > best && store) HashLower(key, mv, depth, v);
    CONTROL.mpv[good] = {mv, v};
    APPLY_SORT(good + 1, CONTROL.mpv);
    good++;
    if (good < SETTINGS.multi_pv) {
      // Fewer lines than asked for: every move within the window joins them.
      best = CONTROL.mpv[0].Value;
      alpha = best - SETTINGS.multi_centi_pawn_pv;
      if (alpha < -VALUE_MATE) alpha = -VALUE_MATE;
    } else {
      // Enough lines: a move must beat the last of them.
      alpha = CONTROL.mpv[SETTINGS.multi_pv - 1].Value;
      best = CONTROL.mpv[0].Value;
    }
    CONTROL.root.score = best;
    CONTROL.root.best_move = CONTROL.mpv[0].move;
    CONTROL.root.depth = depth;
    Information(P, (sint64)(GetClock() - CONTROL.root.start_clock), -VALUE_MATE, best, VALUE_MATE);
  }

  // The reported moves lead the next iteration, in their order.
  for (int k = 0; k < good; k++) {
    int j = k;
    while (CONTROL.root.move_list[j].move && (CONTROL.root.move_list[j].move & 0x7fff) != CONTROL.mpv[k].move) j++;
    if (!CONTROL.root.move_list[j].move) continue;
    const typeRootMoveList t = CONTROL.root.move_list[k];
    CONTROL.root.move_list[k] = CONTROL.root.move_list[j];
    CONTROL.root.move_list[j] = t;
  }

  CONTROL.root.depth = depth;
  if (store && CONTROL.mpv[0].move) HashExact(P, CONTROL.mpv[0].move, depth, CONTROL.mpv[0].Value, FLAG_EXACT);
  Information(P, (sint64)(GetClock() - CONTROL.root.start_clock), -VALUE_MATE, CONTROL.mpv[0].Value, VALUE_MATE);
  return CONTROL.mpv[0].Value;
}

template int MultiPV<WHITE>(typePOS*, int);
template int MultiPV<BLACK>(typePOS*, int);
