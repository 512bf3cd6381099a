/*
 * Deepens the root position iteration by iteration until a stop check throws or depth 250 is done.
 * Analysis goes to TopAnalysis instead, and a deep exact hash entry may answer without iterating
 * at all. Results and time flags pass through CONTROL.root, which CheckDone reads after each
 * iteration.
 */
#include "search/top_node.h"

#include "search/search_control.h"
#include "base/settings.h"
#include "time/go_limits.h"
#include "search/stop_check.h"
#include "search/exclude_node.h"
#include "search/root_node.h"
#include "search/root_steps.h"
#include "search/top_analysis.h"
#include "smp/SMP.h"

template <Color Us> void Top(typePOS* POSITION) {
  typePOS* const P = POSITION;
  typeRootState& root = CONTROL.root;
  if (root.analysing || SETTINGS.always_analyze) {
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
  if (!root.keep.active && !SearchMovesGiven() && h.exactDepth >= root.previous_depth - 6 &&
      h.trans == h.exactMove && h.exactMove && !SETTINGS.ponder && root.previous_fast && root.previous_depth > 17 &&
      SETTINGS.allow_instant_move && MoveOK<Us>(P, h.exactMove) && -25000 < h.exactValue && h.exactValue <= 24999) {
    root.best_move = h.exactMove;
    root.score = h.exactValue;
    root.depth = h.exactDepth;
    root.previous_fast = false;
    // The hash move must beat this result by more than 50: with 30 stored, -21 returns at once,
    // while -20 goes on to the full search.
    const int v = inCheck ? ExcludeCheck<Us>(P, h.exactValue - 50, root.previous_depth - 6, h.exactMove)
                          : Exclude<Us>(P, h.exactValue - 50, root.previous_depth - 6, h.exactMove);
    if (v < h.exactValue - 50) return;
  }
  // An instant answer returns before this line and leaves the flag false, which blocks another one
  // next time.
  root.previous_fast = true;

  const int n =
      BuildRootList<Us>(P, LIST, end, h.trans, [](uint32 mv) { return SearchMoveAllowed(mv) && RootKept(mv); });
  if (n == 0) {
    NoRootMove(inCheck);
    return;
  }

  for (int depth = 2; depth <= 250; depth += 2) {
    SmpStatsIteration(depth / 2);
    root.bad_move = root.battle_move = false;
    // Depth advances by two per ply, so aspiration starts at depth 14, the seventh iteration.
    if (depth <= 13 || root.score > 25000 || root.score < -25000) Root<Us>(P, -VALUE_MATE, VALUE_MATE, depth);
    else AspirationLoop([&](int L, int U) { return Root<Us>(P, L, U, depth); });
    // Judged once, after the first iteration; unlike the two flags above, it then holds for later
    // ones.
    if (depth == 2)
      root.easy_move = n == 1 || root.move_list[0].move - root.move_list[1].move > 0xc7ffffu;
    // Saved before CheckDone, which may leave the loop by throwing.
    root.previous = root.score;
    CheckDone(P, depth / 2);
  }
}

template void Top<WHITE>(typePOS*);
template void Top<BLACK>(typePOS*);
