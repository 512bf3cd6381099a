/*
 * Searches each root move in list order, giving the first the full window and later ones a null
 * window that is widened only when they beat alpha. Scores are packed above the move bits in
 * ROOT_MOVE_LIST, and the final sort sets the order for the next iteration. Along the way it
 * updates the best move, the score and the flags BAD_MOVE, EASY_MOVE and BATTLE_MOVE.
 */
#include "root_node.h"

#include "null_window_node.h"
#include "options.h"
#include "pv_node.h"
#include "report.h"
#include "search.h"
#include "utility.h"

void SortRootList(typeRootMoveList* list) {
  for (int i = 1; list[i].move; i++) {
    const typeRootMoveList x = list[i];
    int j = i;
    while (j > 0 && list[j - 1].move < x.move) {
      list[j] = list[j - 1];
      j--;
    }
    list[j] = x;
  }
}

template <Color Us> int Root(typePOS* POSITION, int ALPHA, int BETA, int depth) {
  using S = Side<Us>;
  constexpr Color Them = S::them;
  typePOS* const P = POSITION;
  if (BETA > 30000) BETA = 30000;
  if (ALPHA < -30000) ALPHA = -30000;
  SEND("info depth %d\n", depth / 2);
  // Clears the scores of the previous iteration; a move not reached this time keeps 0 and sorts
  // last.
  for (typeRootMoveList* r = ROOT_MOVE_LIST; r->move; r++) r->move &= 0x7fff;
  const uint64 key = P->DYN->HASH;
  int alpha = ALPHA, best = NO_VALUE;

  for (int i = 0; ROOT_MOVE_LIST[i].move; i++) {
    const uint32 mv = ROOT_MOVE_LIST[i].move & 0x7fff;
    MakeMove<Us>(P, mv);
    Eval(P, EVAL_MIN, EVAL_MAX, mv);
    const bool check = GivesCheck<Us>(P);
    const int to = TO(mv);
    // Relative square 24 begins the side's fourth rank.
    const bool pawnAdvance = P->sq[to] == S::P && S::rel(to) >= 24 &&
                             !((S::white ? PassedPawnW[to] : PassedPawnB[to]) & P->bitboard[Side<Them>::P]);
    const int extension = P->DYN->cp || check || pawnAdvance ? 1 : 0;
    // Depth counts two units per ply: from depth 20 a move is searched at 18, or at 19 when
    // extended.
    const int nd = depth - 2 + extension;
    if (SEND_CURR_MOVE && depth > 21) {
      char M[8];
      SEND("info currmove %s currmovenumber %d\n", Notate(mv, M), i + 1);
    }
    int v;
    if (best == NO_VALUE || depth <= 2) {
      v = -PVNode<Them>(P, -BETA, -alpha, nd, check);
    } else {
      if (nd > 7) v = check ? -CutNodeCheck<Them>(P, -alpha, nd) : -CutNode<Them>(P, -alpha, nd);
      else v = check ? -LowDepthCheck<Them>(P, -alpha, nd) : -LowDepth<Them>(P, -alpha, nd);
      if (v > alpha) {
        BATTLE_MOVE = true;
        EASY_MOVE = false;
        // A one-point window confirms the result before the full window is spent on it.
        v = -PVNode<Them>(P, -alpha - 1, -alpha, nd, check);
        if (v > alpha) v = -PVNode<Them>(P, -BETA, -alpha, nd, check);
      }
      if (v <= alpha) v = alpha;
    }
    UndoMove<Us>(P, mv);
    if (P->stop) return 0;
    // Adding 0x8000 keeps the unsigned order right: -100 becomes 32668 and 50 becomes 32818. Moves
    // that fail to raise alpha all get ALPHA and so keep their relative order.
    ROOT_MOVE_LIST[i].move = mv | ((uint32)((v > alpha ? v : ALPHA) + 0x8000) << 16);
    if (v > best) {
      if (v > alpha) {
        HashLower(key, mv, depth, v);
        ROOT_BEST_MOVE = mv;
        ROOT_SCORE = v;
        ROOT_DEPTH = depth;
        if (v < BETA) Information(P, (sint64)(GetClock() - START_CLOCK), ALPHA, v, BETA);
        BAD_MOVE = v < ROOT_PREVIOUS - 25;
        if (BAD_MOVE) EASY_MOVE = false;
      }
      best = v;
    }
    if (v > alpha) {
      alpha = v;
    } else if (i == 0) {
      BAD_MOVE = true;
      EASY_MOVE = false;
    }
    if (v >= BETA) break;
  }
  // Sort by the scores in the upper halves (stable).
  for (int i = 1; ROOT_MOVE_LIST[i].move; i++) {
    const typeRootMoveList x = ROOT_MOVE_LIST[i];
    int j = i;
    while (j > 0 && (ROOT_MOVE_LIST[j - 1].move >> 16) < (x.move >> 16)) {
      ROOT_MOVE_LIST[j] = ROOT_MOVE_LIST[j - 1];
      j--;
    }
    ROOT_MOVE_LIST[j] = x;
  }
  ROOT_DEPTH = depth;
  // A result of BETA or more needs no store here, as HashLower already recorded it in the loop.
  if (best <= ALPHA) HashUpper(key, depth, ALPHA);
  else if (best < BETA) HashExact(P, ROOT_BEST_MOVE, depth, best, FLAG_EXACT);
  Information(P, (sint64)(GetClock() - START_CLOCK), ALPHA, best, BETA);
  return best;
}

template int Root<WHITE>(typePOS*, int, int, int);
template int Root<BLACK>(typePOS*, int, int, int);
