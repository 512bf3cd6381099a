/*
 * Routes one analysis iteration: a single line goes to the shared root iteration, which calls back
 * here for its late moves' scout and its move reports, while other MultiPV settings go to MultiPV.
 * Both paths share AnalysisScout and AnalysisCurrmove.
 */
#include "search/root_analysis.h"

#include "search/search_control.h"
#include "base/settings.h"
#include "search/report.h"
#include "search/root_multipv.h"
#include "search/root_node.h"
#include "search/root_steps.h"

template <Color Us> int AnalysisScout(typePOS* POSITION, int alpha, int BETA, int nd, bool check) {
  constexpr Color Them = Side<Us>::them;
  typePOS* const P = POSITION;
  if (nd > 7 && nd > 15 && CONTROL.root.analysing && alpha <= 32749) {
    bool high = true;
    int v = alpha;
    // With nd 16 the probes run at 4, 8, 12 and 16; the first that fails low ends the climb and
    // hands the move to RootScout.
    for (int d = nd - 12; d <= nd && high; d += 4) {
      v = -PVNode<Them>(P, -alpha - 1, -alpha, d, check);
      high = v > alpha;
    }
    if (high) {
      v = -PVNode<Them>(P, -BETA, -alpha, nd, check);
      return v > alpha ? v : alpha;
    }
  }
  return RootScout<Us>(P, alpha, BETA, nd, check, [] {});
}

void AnalysisCurrmove(uint32 mv, int number, int depth) {
  if (CONTROL.root.analysing && depth > 23) SendCurrmove(mv, number);
}

template <Color Us> int Analysis(typePOS* POSITION, int ALPHA, int BETA, int depth) {
  if (SETTINGS.multi_pv != 1) return MultiPV<Us>(POSITION, depth);
  return RootIteration<Us, true>(POSITION, ALPHA, BETA, depth);
}

template int AnalysisScout<WHITE>(typePOS*, int, int, int, bool);
template int AnalysisScout<BLACK>(typePOS*, int, int, int, bool);
template int Analysis<WHITE>(typePOS*, int, int, int);
template int Analysis<BLACK>(typePOS*, int, int, int);
