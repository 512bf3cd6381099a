/*
 * Searches the root moves in list order within one window and keeps the best move, score and depth
 * in CONTROL.root. A move is made, searched from the other side and undone before its result
 * counts; a stop returns 0 at once. Scores are packed above the moves and sorted at the end, and
 * the next iteration strips them but inherits the order. The analysis variant uses its own scout
 * and leaves the clock's flags alone.
 */
#include "search/root_node.h"

#include "search/search_control.h"
#include "base/settings.h"
#include "time/go_limits.h"
#include "base/clock.h"
#include "base/output.h"
#include "search/report.h"
#include "search/root_analysis.h"
#include "search/root_split.h"
#include "search/root_steps.h"
#include "search/split_rules.h"

template <Color Us, bool ANALYSIS> int RootIteration(typePOS* POSITION, int ALPHA, int BETA, int depth) {
  constexpr Color Them = Side<Us>::them;
  typePOS* const P = POSITION;
  if (BETA > 30000) BETA = 30000;
  if (ALPHA < -30000) ALPHA = -30000;
  SEND("info depth %d\n", depth / 2);
  for (typeRootMoveList* r = CONTROL.root.move_list; r->move; r++) r->move &= 0x7fff;
  const uint64 key = P->DYN->HASH;
  // A root restricted to some moves knows nothing certain of the position
  // itself: it stores nothing under the root key.
  const bool store = !SearchMovesGiven() && !CONTROL.root.keep.active;
  int alpha = ALPHA, best = NO_VALUE;

  for (int i = 0; CONTROL.root.move_list[i].move; i++) {
    // Once the first move has its score, idle threads may take the rest.
    if (SPLIT_AT_ROOT && i > 0 && depth >= SPLIT_DEPTH_ROOT && velb_idle() &&
        SplitRoot<Us, ANALYSIS>(P, i, ALPHA, BETA, alpha, depth, store, best)) {
      if (Stopped(P)) return 0;
      break;
    }
    const uint32 mv = CONTROL.root.move_list[i].move & 0x7fff;
    bool check;
    const int nd = MakeRootMove<Us>(P, mv, depth, check);
    if (ANALYSIS) AnalysisCurrmove(mv, i + 1, depth);
    else if (SETTINGS.send_curr_move && depth > 21) SendCurrmove(mv, i + 1);
    int v;
    if (best == NO_VALUE || depth <= 2) {
      v = -PVNode<Them>(P, -BETA, -alpha, nd, check);
    } else if (ANALYSIS) {
      v = AnalysisScout<Us>(P, alpha, BETA, nd, check);
    } else {
      // Another move threatens the best one: the clock gives the battle time.
      v = RootScout<Us>(P, alpha, BETA, nd, check, [] {
        CONTROL.root.battle_move = true;
        CONTROL.root.easy_move = false;
      });
    }
    UndoMove<Us>(P, mv);
    if (Stopped(P)) return 0;
    // The bias keeps negative scores positive for the unsigned sort: 50 is stored as 32818, -30000
    // as 2768. A move that does not raise alpha gets the window's ALPHA instead of its value, so
    // such moves tie and keep their order.
    CONTROL.root.move_list[i].move = mv | ((uint32)((v > alpha ? v : ALPHA) + 0x8000) << 16);
    if (v > best) {
      if (v > alpha) {
        if (store) HashLower(key, mv, depth, v);
        CONTROL.root.best_move = mv;
        CONTROL.root.score = v;
        CONTROL.root.depth = depth;
        if (v < BETA) Information(P, (sint64)(GetClock() - CONTROL.root.start_clock), ALPHA, v, BETA);
        if (!ANALYSIS) {
          // With a previous score of 40, a 14 sets the flag and a 15 clears it; easy_move, once
          // cleared, is not set again here.
          CONTROL.root.bad_move = v < CONTROL.root.previous - 25;
          if (CONTROL.root.bad_move) CONTROL.root.easy_move = false;
        }
      }
      best = v;
    }
    if (v > alpha) {
      alpha = v;
    } else if (i == 0 && !ANALYSIS) {
      CONTROL.root.bad_move = true;
      CONTROL.root.easy_move = false;
    }
    // Moves not reached keep a zero upper half and sort behind the searched ones.
    if (v >= BETA) break;
  }
  SortRootListByScore(CONTROL.root.move_list);
  CONTROL.root.depth = depth;
  if (store) {
    // A value at or above BETA needs no store here: the loop already stored it as a lower bound.
    if (best <= ALPHA) HashUpper(key, depth, ALPHA);
    else if (best < BETA) HashExact(P, CONTROL.root.best_move, depth, best, FLAG_EXACT);
  }
  Information(P, (sint64)(GetClock() - CONTROL.root.start_clock), ALPHA, best, BETA);
  return best;
}

template int RootIteration<WHITE, false>(typePOS*, int, int, int);
template int RootIteration<BLACK, false>(typePOS*, int, int, int);
template int RootIteration<WHITE, true>(typePOS*, int, int, int);
template int RootIteration<BLACK, true>(typePOS*, int, int, int);
