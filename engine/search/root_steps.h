// Steps shared by the game root (top_node, root_node) and the analysis root
// (top_analysis, root_analysis, root_multipv): the root move list, the
// child's depth, the aspiration loop and the null-window scout of late moves.
#pragma once
#include "search/cut_node.h"
#include "eval/evaluation.h"
#include "search/root_list.h"
#include "search/search_control.h"
#include "base/output.h"
#include "search/low_depth.h"
#include "moves/move_gen.h"
#include "search/node_steps.h"
#include "search/pv_node.h"

// What the root bucket says about the root: the exact entry (a later one
// overrides an earlier one) and the hash move, the move of the entry with the
// greatest non-zero lower-bound depth (the first on ties; move 0 never counts).
struct RootProbe {
  int exactValue = 0, exactDepth = 0;
  uint32 exactMove = 0;
  int hashDepth = 0;
  uint32 trans = 0;
};

inline RootProbe ProbeRoot(uint64 key) {
  RootProbe r;
  ForEachMatch(key, [&](typeHash* e) {
    if (e->flags & FLAG_EXACT) {
      r.exactValue = e->ValueLower;
      r.exactDepth = e->DepthLower;
      r.exactMove = e->move;
    }
    if (e->move && e->DepthLower > r.hashDepth) {
      r.trans = e->move;
      r.hashDepth = e->DepthLower;
    }
  });
  return r;
}

// The pseudo-legal root moves after an evaluation with the widest window:
// evasions in check, else captures and the sorted ordinary moves. Returns the
// end of the list; `inCheck` tells whether the side to move is in check.
template <Color Us> typeMoveList* GenerateRootMoves(typePOS* P, typeMoveList* LIST, bool& inCheck) {
  using S = Side<Us>;
  Eval(P, EVAL_MIN, EVAL_MAX, 0);
  inCheck = OurKingCheck<Us>(P->DYN) != 0;
  if (inCheck) return Evasions<Us>(P, LIST, ~0ULL);
  typeMoveList* end = Captures<Us>(P, LIST, P->bitboard[Side<S::them>::OCC]);
  typeMoveList* ord = end;
  end = Ordinary<Us>(P, ord);
  SortOrdinary(ord, end, 0, 0, 0);
  while (end > LIST && end[-1].move == 0) end--;
  return end;
}

// Root ordering values: P 1, N 3, B 3, R 5, Q 9, K 0 by piece code.
inline constexpr int ROOT_PIECE_VALUE[16] = {0, 1, 3, 0, 3, 3, 5, 9, 0, 1, 3, 0, 3, 3, 5, 9};

// Fills CONTROL.root.move_list with the legal moves of [LIST, end) that `keep`
// accepts, with their ordering keys (the hash move first, captures by victim
// and attacker), sorted and 0-terminated. Returns the number of moves.
template <Color Us, class Keep>
int BuildRootList(typePOS* P, const typeMoveList* LIST, const typeMoveList* end, uint32 trans, Keep keep) {
  int n = 0;
  for (const typeMoveList* l = LIST; l < end && n < 255; l++) {
    const uint32 mv = l->move & 0x7fff;
    Make(P, mv);
    Eval(P, EVAL_MIN, EVAL_MAX, mv);
    const bool illegal = Illegal<Us>(P);
    Undo(P, mv);
    if (illegal || !keep(mv)) continue;
    uint32 keyBits = 0;
    if (mv == trans) {
      keyBits = 0xffff;
    } else if (P->sq[TO(mv)] || IsEP(mv)) {
      const int victim = IsEP(mv) ? 1 : ROOT_PIECE_VALUE[P->sq[TO(mv)]];
      keyBits = (uint32)(16 * victim - ROOT_PIECE_VALUE[P->sq[FROM(mv)]] - 256) & 0xffff;
    }
    CONTROL.root.move_list[n].move = mv | (keyBits << 16);
    CONTROL.root.move_list[n].nodes = 0;
    n++;
  }
  CONTROL.root.move_list[n].move = 0;
  SortRootList(CONTROL.root.move_list);
  return n;
}

// No legal root move: mated or stalemated, nothing to play.
inline void NoRootMove(bool inCheck) {
  CONTROL.root.score = inCheck ? -VALUE_MATE : 0;
  CONTROL.root.best_move = 0;
  CONTROL.root.depth = 0;
}

// Plays the root move mv and evaluates; `check` tells whether it checks. The
// child's depth carries one half-ply for a capture, a check or a pawn that
// advances beyond its third rank with no enemy pawn ahead.
template <Color Us> int MakeRootMove(typePOS* P, uint32 mv, int depth, bool& check) {
  using S = Side<Us>;
  MakeMove<Us>(P, mv);
  Eval(P, EVAL_MIN, EVAL_MAX, mv);
  check = GivesCheck<Us>(P);
  const int to = TO(mv);
  const bool pawnAdvance = P->sq[to] == S::P && S::rel(to) >= 24 &&
                           !((S::white ? PassedPawnW[to] : PassedPawnB[to]) & P->bitboard[Side<S::them>::P]);
  return depth - 2 + (P->DYN->cp || check || pawnAdvance ? 1 : 0);
}

inline void SendCurrmove(uint32 mv, int number) {
  char M[8];
  SEND("info currmove %s currmovenumber %d\n", Notate(mv, M), number);
}

// The ordinary scout of a late root move: a null-window cut or low-depth
// search at alpha, and when it fails high a null-window PV search, then the
// full window up to BETA. `onFailHigh` runs when the first test fails high.
// Returns the score, alpha when it does not exceed alpha.
template <Color Us, class F>
int RootScout(typePOS* P, int alpha, int BETA, int nd, bool check, F onFailHigh) {
  constexpr Color Them = Side<Us>::them;
  int v;
  if (nd > 7) v = check ? -CutNodeCheck<Them>(P, -alpha, nd) : -CutNode<Them>(P, -alpha, nd);
  else v = check ? -LowDepthCheck<Them>(P, -alpha, nd) : -LowDepth<Them>(P, -alpha, nd);
  if (v > alpha) {
    onFailHigh();
    v = -PVNode<Them>(P, -alpha - 1, -alpha, nd, check);
    if (v > alpha) v = -PVNode<Them>(P, -BETA, -alpha, nd, check);
  }
  return v > alpha ? v : alpha;
}

// Iterative-deepening step with an aspiration window: from CONTROL.root.score +-8,
// widened on each fail by the step, which grows by half each time. The window
// never leaves the score range: a bound beyond it would read as a mate. While
// a re-search runs CONTROL.root.score holds the widened bound.
template <class F> void AspirationLoop(F root) {
  int L = CONTROL.root.score < -25000 + 8 ? -VALUE_MATE : CONTROL.root.score - 8;
  int U = CONTROL.root.score > 25000 - 8 ? VALUE_MATE : CONTROL.root.score + 8;
  int A = 8;
  for (;;) {
    const int v = root(L, U);
    if (v <= L && L > -VALUE_MATE) {
      L = L - A < -VALUE_MATE ? -VALUE_MATE : L - A;
      CONTROL.root.score = L;
    } else if (v >= U && U < VALUE_MATE) {
      U = U + A > VALUE_MATE ? VALUE_MATE : U + A;
      CONTROL.root.score = U;
    } else {
      break;
    }
    A += A / 2;
  }
}
