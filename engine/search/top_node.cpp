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
  if (ANALYSING || ALWAYS_ANALYZE) {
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
  if (!ROOT_KEEP.active && !SearchMovesGiven() && h.exactDepth >= PREVIOUS_DEPTH - 6 && h.trans == h.exactMove &&
      h.exactMove && !UCI_PONDER && PREVIOUS_FAST && PREVIOUS_DEPTH > 17 && ALLOW_INSTANT_MOVE &&
      MoveOK<Us>(P, h.exactMove) && -25000 < h.exactValue && h.exactValue <= 24999) {
    ROOT_BEST_MOVE = h.exactMove;
    ROOT_SCORE = h.exactValue;
    ROOT_DEPTH = h.exactDepth;
    PREVIOUS_FAST = false;
    const int v = inCheck ? ExcludeCheck<Us>(P, h.exactValue - 50, PREVIOUS_DEPTH - 6, h.exactMove)
                          : Exclude<Us>(P, h.exactValue - 50, PREVIOUS_DEPTH - 6, h.exactMove);
    if (v < h.exactValue - 50) return;
  }
  PREVIOUS_FAST = true;

  const int n =
      BuildRootList<Us>(P, LIST, end, h.trans, [](uint32 mv) { return SearchMoveAllowed(mv) && RootKept(mv); });
  if (n == 0) {
    NoRootMove(inCheck);
    return;
  }

  for (int depth = 2; depth <= 250; depth += 2) {
    BAD_MOVE = BATTLE_MOVE = false;
    if (depth <= 13 || ROOT_SCORE > 25000 || ROOT_SCORE < -25000) Root<Us>(P, -VALUE_MATE, VALUE_MATE, depth);
    else AspirationLoop([&](int L, int U) { return Root<Us>(P, L, U, depth); });
    if (depth == 2)
      EASY_MOVE = n == 1 || ROOT_MOVE_LIST[0].move - ROOT_MOVE_LIST[1].move > 0xc7ffffu;
    ROOT_PREVIOUS = ROOT_SCORE;
    CheckDone(P, depth / 2);
  }
}

template void Top<WHITE>(typePOS*);
template void Top<BLACK>(typePOS*);
