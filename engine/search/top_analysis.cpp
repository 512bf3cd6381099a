#include "search/top_analysis.h"

#include <cstring>

#include "search/root_state.h"
#include "search/search_options.h"
#include "time/go_limits.h"
#include "search/stop_check.h"
#include "search/report.h"
#include "search/root_analysis.h"
#include "search/root_steps.h"

bool MULTI_PV_ROOT = false;

template <Color Us> void TopAnalysis(typePOS* POSITION) {
  typePOS* const P = POSITION;
  // The analysis root leaves the clock's root flags alone: start them clear
  // so that a timed analysis (AlwaysAnalyze) runs on the ordinary time.
  ROOT.easy_move = ROOT.bad_move = ROOT.battle_move = false;
  // Lines of an earlier search are never shown again.
  memset(MPV, 0, sizeof MPV);
  MULTI_PV_ROOT = MULTI_PV != 1;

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
    if (depth < 14 || ROOT.score > 25000 || ROOT.score < -25000 || MULTI_PV != 1)
      Analysis<Us>(P, -VALUE_MATE, VALUE_MATE, depth);
    else
      AspirationLoop([&](int L, int U) { return Analysis<Us>(P, L, U, depth); });
    ROOT.previous = ROOT.score;
    CheckDone(P, depth / 2);
  }
}

template void TopAnalysis<WHITE>(typePOS*);
template void TopAnalysis<BLACK>(typePOS*);
