#include "search/top_node.h"

#include "search/root_state.h"
#include "search/search_options.h"
#include "time/go_limits.h"
#include "search/stop_check.h"
#include "search/exclude_node.h"
#include "search/root_node.h"
#include "search/root_steps.h"
#include "search/top_analysis.h"

template <Color Us> void Top(typePOS* POSITION) {
  typePOS* const P = POSITION;
  if (ROOT.analysing || ALWAYS_ANALYZE) {
    TopAnalysis<Us>(P);
    return;
  }
  typeMoveList LIST[MAX_LIST];
  bool inCheck;
  const typeMoveList* end = GenerateRootMoves<Us>(P, LIST, inCheck);
  const RootProbe h = ProbeRoot(P->DYN->HASH);

  // Instant move: a deep exact entry whose move stays clearly best (not
  // while the root is limited to the moves that keep the triple result or to
  // the GUI's searchmoves).
  if (!ROOT.keep.active && !SearchMovesGiven() && h.exactDepth >= ROOT.previous_depth - 6 && h.trans == h.exactMove &&
      h.exactMove && !UCI_PONDER && ROOT.previous_fast && ROOT.previous_depth > 17 && ALLOW_INSTANT_MOVE &&
      MoveOK<Us>(P, h.exactMove) && -25000 < h.exactValue && h.exactValue <= 24999) {
    ROOT.best_move = h.exactMove;
    ROOT.score = h.exactValue;
    ROOT.depth = h.exactDepth;
    ROOT.previous_fast = false;
    const int v = inCheck ? ExcludeCheck<Us>(P, h.exactValue - 50, ROOT.previous_depth - 6, h.exactMove)
                          : Exclude<Us>(P, h.exactValue - 50, ROOT.previous_depth - 6, h.exactMove);
    if (v < h.exactValue - 50) return;
  }
  ROOT.previous_fast = true;

  const int n =
      BuildRootList<Us>(P, LIST, end, h.trans, [](uint32 mv) { return SearchMoveAllowed(mv) && RootKept(mv); });
  if (n == 0) {
    NoRootMove(inCheck);
    return;
  }

  for (int depth = 2; depth <= 250; depth += 2) {
    ROOT.bad_move = ROOT.battle_move = false;
    if (depth <= 13 || ROOT.score > 25000 || ROOT.score < -25000) Root<Us>(P, -VALUE_MATE, VALUE_MATE, depth);
    else AspirationLoop([&](int L, int U) { return Root<Us>(P, L, U, depth); });
    if (depth == 2)
      ROOT.easy_move = n == 1 || ROOT.move_list[0].move - ROOT.move_list[1].move > 0xc7ffffu;
    ROOT.previous = ROOT.score;
    CheckDone(P, depth / 2);
  }
}

template void Top<WHITE>(typePOS*);
template void Top<BLACK>(typePOS*);
