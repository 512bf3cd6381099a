/*
 * Picks the root move for one side by iterative deepening and leaves move and score in globals
 * that the stop checks read too. Top generates the moves, may answer at once from an exact hash
 * entry, and otherwise lists the legal moves and searches them through Root, one ply deeper each
 * time. CheckDone can end the loop by an exception, so results must be stored before it is called.
 */
#include "top_node.h"

#include "control.h"
#include "exclude_node.h"
#include "node_steps.h"
#include "options.h"
#include "root_node.h"
#include "search.h"

namespace {

// Root ordering values: P 1, N 3, B 3, R 5, Q 9, K 0 by piece code.
constexpr int ROOT_PIECE_VALUE[16] = {0, 1, 3, 0, 3, 3, 5, 9, 0, 1, 3, 0, 3, 3, 5, 9};

}  // namespace

template <Color Us> void Top(typePOS* POSITION) {
  using S = Side<Us>;
  typePOS* const P = POSITION;
  typeDYNAMIC* D = P->DYN;
  // The analysis root is not built yet: analysis runs the ordinary iterations.
  Eval(P, EVAL_MIN, EVAL_MAX, 0);
  const bool inCheck = OurKingCheck<Us>(D) != 0;
  typeMoveList LIST[MAX_LIST];
  typeMoveList* end;
  if (inCheck) {
    end = Evasions<Us>(P, LIST, ~0ULL);
  } else {
    end = Captures<Us>(P, LIST, P->bitboard[Side<S::them>::OCC]);
    typeMoveList* ord = end;
    end = Ordinary<Us>(P, ord);
    SortOrdinary(ord, end, 0, 0, 0);
    while (end > LIST && end[-1].move == 0) end--;
  }

  // Exact entry and hash move of the root.
  int exactValue = 0, exactDepth = 0, hashDepth = 0;
  uint32 exactMove = 0, trans = 0;
  ForEachMatch(D->HASH, [&](typeHash* e) {
    if (e->flags & FLAG_EXACT) {
      exactValue = e->ValueLower;
      exactDepth = e->DepthLower;
      exactMove = e->move;
    }
    if (e->move && e->DepthLower > hashDepth) {
      trans = e->move;
      hashDepth = e->DepthLower;
    }
  });

  // Depths count two per ply: with PREVIOUS_DEPTH 20 the exact entry must reach 14, three plies
  // less.
  if (!ANALYSING && !ALWAYS_ANALYZE && exactDepth >= PREVIOUS_DEPTH - 6 && trans == exactMove && exactMove &&
      !UCI_PONDER && PREVIOUS_FAST && PREVIOUS_DEPTH > 17 && ALLOW_INSTANT_MOVE && MoveOK<Us>(P, exactMove) &&
      -25000 < exactValue && exactValue <= 24999) {
    ROOT_BEST_MOVE = exactMove;
    ROOT_SCORE = exactValue;
    ROOT_DEPTH = exactDepth;
    // Stays false when the hash move is answered below, so the next call cannot take this shortcut
    // again.
    PREVIOUS_FAST = false;
    const int v = inCheck ? ExcludeCheck<Us>(P, exactValue - 50, PREVIOUS_DEPTH - 6, exactMove)
                          : Exclude<Us>(P, exactValue - 50, PREVIOUS_DEPTH - 6, exactMove);
    if (v < exactValue - 50) return;
  }
  PREVIOUS_FAST = true;

  // Legal root moves with their ordering keys.
  int n = 0;
  for (typeMoveList* l = LIST; l < end && n < 255; l++) {
    const uint32 mv = l->move & 0x7fff;
    Make(P, mv);
    Eval(P, EVAL_MIN, EVAL_MAX, mv);
    const bool illegal = Illegal<Us>(P);
    Undo(P, mv);
    if (illegal) continue;
    uint32 keyBits = 0;
    if (mv == trans) {
      keyBits = 0xffff;
    } else if (P->sq[TO(mv)] || IsEP(mv)) {
      const int victim = IsEP(mv) ? 1 : ROOT_PIECE_VALUE[P->sq[TO(mv)]];
      // The 16-bit wrap sorts captures between the hash move and the quiet moves at 0: pawn takes
      // queen gives 144 - 1 - 256 = -113, stored as 65423 against 65535.
      keyBits = (uint32)(16 * victim - ROOT_PIECE_VALUE[P->sq[FROM(mv)]] - 256) & 0xffff;
    }
    ROOT_MOVE_LIST[n].move = mv | (keyBits << 16);
    ROOT_MOVE_LIST[n].nodes = 0;
    n++;
  }
  ROOT_MOVE_LIST[n].move = 0;
  SortRootList(ROOT_MOVE_LIST);

  if (n == 0) {
    ROOT_SCORE = inCheck ? -VALUE_MATE : 0;
    ROOT_BEST_MOVE = 0;
    ROOT_DEPTH = 0;
    return;
  }

  for (int depth = 2; depth <= 250; depth += 2) {
    // The soft time limits depend on these flags, so none may carry over from an earlier
    // iteration.
    BAD_MOVE = BATTLE_MOVE = false;
    if (depth <= 13 || ROOT_SCORE > 25000 || ROOT_SCORE < -25000) {
      Root<Us>(P, -VALUE_MATE, VALUE_MATE, depth);
    } else {
      int L = ROOT_SCORE < -25000 + 8 ? -VALUE_MATE : ROOT_SCORE - 8;
      int U = ROOT_SCORE > 25000 - 8 ? VALUE_MATE : ROOT_SCORE + 8;
      // Only the failing side widens, by steps of 8, 12, 18: from a score of 30 the lower bound
      // goes 22, 14, 2.
      int A = 8;
      for (;;) {
        const int v = Root<Us>(P, L, U, depth);
        if (v <= L) {
          L -= A;
          ROOT_SCORE = L;
        } else if (v >= U) {
          U += A;
          ROOT_SCORE = U;
        } else {
          break;
        }
        A += A / 2;
      }
    }
    // The ordering keys fill the upper 16 bits, so the gap must be about 200 key points
    // (0xc80000).
    if (depth == 2)
      EASY_MOVE = n == 1 || ROOT_MOVE_LIST[0].move - ROOT_MOVE_LIST[1].move > 0xc7ffffu;
    ROOT_PREVIOUS = ROOT_SCORE;
    CheckDone(P, depth / 2);
  }
}

template void Top<WHITE>(typePOS*);
template void Top<BLACK>(typePOS*);
