#include "search/root_multipv.h"

#include <cstring>

#include "search/root_state.h"
#include "search/search_options.h"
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
  memset(MPV, 0, sizeof MPV);
  SEND("info depth %d\n", depth / 2);
  for (typeRootMoveList* r = ROOT.move_list; r->move; r++) r->move &= 0x7fff;
  const uint64 key = P->DYN->HASH;
  // As at the single-line root: a restricted root stores nothing under its key.
  const bool store = !SearchMovesGiven() && !ROOT.keep.active;
  int best = NO_VALUE, alpha = -VALUE_MATE, good = 0;

  for (int i = 0; ROOT.move_list[i].move; i++) {
    const uint32 mv = ROOT.move_list[i].move & 0x7fff;
    bool check;
    const int nd = MakeRootMove<Us>(P, mv, depth, check);
    AnalysisCurrmove(mv, i + 1, depth);
    int v;
    if (good < MULTI_PV) {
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
    MPV[good] = {mv, v};
    APPLY_SORT(good + 1, MPV);
    good++;
    if (good < MULTI_PV) {
      // Fewer lines than asked for: every move within the window joins them.
      best = MPV[0].Value;
      alpha = best - MULTI_CENTI_PAWN_PV;
      if (alpha < -VALUE_MATE) alpha = -VALUE_MATE;
    } else {
      // Enough lines: a move must beat the last of them.
      alpha = MPV[MULTI_PV - 1].Value;
      best = MPV[0].Value;
    }
    ROOT.score = best;
    ROOT.best_move = MPV[0].move;
    ROOT.depth = depth;
    Information(P, (sint64)(GetClock() - ROOT.start_clock), -VALUE_MATE, best, VALUE_MATE);
  }

  // The reported moves lead the next iteration, in their order.
  for (int k = 0; k < good; k++) {
    int j = k;
    while (ROOT.move_list[j].move && (ROOT.move_list[j].move & 0x7fff) != MPV[k].move) j++;
    if (!ROOT.move_list[j].move) continue;
    const typeRootMoveList t = ROOT.move_list[k];
    ROOT.move_list[k] = ROOT.move_list[j];
    ROOT.move_list[j] = t;
  }

  ROOT.depth = depth;
  if (store && MPV[0].move) HashExact(P, MPV[0].move, depth, MPV[0].Value, FLAG_EXACT);
  Information(P, (sint64)(GetClock() - ROOT.start_clock), -VALUE_MATE, MPV[0].Value, VALUE_MATE);
  return MPV[0].Value;
}

template int MultiPV<WHITE>(typePOS*, int);
template int MultiPV<BLACK>(typePOS*, int);
