#include "search/top_analysis.h"

#include <cstring>

#include "search/search_control.h"
#include "base/settings.h"
#include "time/go_limits.h"
#include "search/stop_check.h"
#include "search/report.h"
#include "search/root_analysis.h"
#include "search/root_steps.h"
#include "smp/SMP.h"

template <Color Us> void TopAnalysis(typePOS* POSITION) {
  typePOS* const P = POSITION;
  // The analysis root leaves the clock's root flags alone: start them clear
  // so that a timed analysis (AlwaysAnalyze) runs on the ordinary time.
  CONTROL.root.easy_move = CONTROL.root.bad_move = CONTROL.root.battle_move = false;
  // Lines of an earlier search are never shown again.
  memset(CONTROL.mpv, 0, sizeof CONTROL.mpv);
  CONTROL.multi_pv_root = SETTINGS.multi_pv != 1;

  typeMoveList LIST[MAX_LIST];
  bool inCheck;
  const typeMoveList* end = GenerateRootMoves<Us>(P, LIST, inCheck);
  const uint32 trans = ProbeRoot(P->DYN->HASH).trans;
  const int n = BuildRootList<Us>(P, LIST, end, trans, [](uint32 mv) { return SearchMoveAllowed(mv) && RootKept(mv); });
  if (n == 0) {
    NoRootMove(inCheck);
    return;
  }

  for (int depth = 2; depth <= 250; depth += 2) {
    SmpStatsIteration(depth / 2);
    if (depth < 14 || CONTROL.root.score > 25000 || CONTROL.root.score < -25000 || SETTINGS.multi_pv != 1)
      Analysis<Us>(P, -VALUE_MATE, VALUE_MATE, depth);
    else
      AspirationLoop([&](int L, int U) { return Analysis<Us>(P, L, U, depth); });
    CONTROL.root.previous = CONTROL.root.score;
    CheckDone(P, depth / 2);
  }
}

template void TopAnalysis<WHITE>(typePOS*);
template void TopAnalysis<BLACK>(typePOS*);
