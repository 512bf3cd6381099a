// The move loops of the cut, all and exclusion nodes, which follow the same
// steps with their own constants. Included by cut_node.cpp, all_node.cpp and
// exclude_node.cpp, each of which instantiates its own kind.
#pragma once
#include "moves/next_move.h"
#include "search/null_move.h"
#include "search/split_rules.h"
#include "smp/SMP.h"
#include "tablebase/Syzygy.h"

// Passed pawn that arrived on `to`, relative square at least `from`.
template <Color Us> inline bool PassedPawnArrived(const typePOS* P, int to, int from) {
  using S = Side<Us>;
  // Reads the pawn on its destination, so it is called after the move is made. With eight squares
  // to a rank, a `from` of 24 starts at the side's fourth rank and 40 at its sixth.
  if (P->sq[to] != S::P || S::rel(to) < from) return false;
  return !((S::white ? PassedPawnW[to] : PassedPawnB[to]) & P->bitboard[Side<S::them>::P]);
}

// Valid only while the move is not on the board: after MakeMove the destination holds the moved
// piece itself and every move would look like a capture.
template <Color Us> inline bool IsQuietMove(const typePOS* P, uint32 m) { return !P->sq[TO(m)] && !(m & 0x6000); }

// Entry steps: the bound clamped to +-29999, the best-move report cleared,
// then stop, fifty-move rule, repetition and the height guard. True when the
// node is answered (value in `early`).
inline bool NodeEntry(typePOS* P, int VALUE, int& early) {
  // Mate scores start at -30000 plus the height, so a bound outside this range is settled without
  // a search: below it the node fails high, above it low.
  if (VALUE < -29999) return early = -29999, true;
  if (VALUE > 29999) return early = 29999, true;
  // Callers read DYN[1].move after the search as the move this node found, so a leftover from an
  // earlier search must not survive an early return.
  P->DYN[1].move = 0;
  if (DrawOrStopped(P)) return early = 0, true;
  if (TooDeep(P)) return early = P->DYN->Value, true;
  return false;
}

// Hash probe: the hash move (also reported in DYN[1].move) and the cut-off by
// a stored bound deep enough. Cut nodes distrust lower bounds of all nodes,
// all nodes upper bounds of cut nodes; `moveOrPiece` asks a moveless lower
// bound for a piece of the side (a null-move result without zugzwang risk).
template <Color Us, NodeKind K>
inline bool NodeProbe(typePOS* P, uint64 key, int VALUE, int depth, bool moveOrPiece, int& cut, uint32& trans) {
  typeDYNAMIC* D = P->DYN;
  HashMovePick pick;
  bool hit = false;
  ForEachMatch(key, [&](typeHash* e) {
    if (hit) return;
    if (pick.offer(e)) D[1].move = (uint16)pick.move;
    // The fields pair crosswise: DepthLower belongs with ValueUpper, DepthUpper with ValueLower.
    // Line up any change here with the exact probe of PVNode, which reads them the same way.
    const bool lower = e->DepthLower >= depth && e->ValueUpper >= VALUE &&
                       (!moveOrPiece || e->move || HasPiece<Us>(D)) &&
                       (K != NODE_CUT || !(e->flags & FLAG_ALL_LOWER));
    const bool upper =
        e->DepthUpper >= depth && e->ValueLower < VALUE && (K != NODE_ALL || !(e->flags & FLAG_CUT_UPPER));
    if (lower || upper) {
      RefreshAge(e);
      hit = true;
      cut = lower ? e->ValueUpper : e->ValueLower;
    }
  });
  // May be 0 even after a match, since a null-move cut-off is stored with move 0.
  trans = pick.move;
  return hit;
}

// Returns a value of at least VALUE on a cut-off, VALUE - 1 when all moves fail, and 0 after a
// stop, which callers must discard by testing Stopped. The shifts by depth - 6 below need a depth
// of at least 6.
template <Color Us, NodeKind K> int NullWindowNode(typePOS* P, int VALUE, int depth, uint32 MOVE) {
  using S = Side<Us>;
  using O = Side<S::them>;
  constexpr bool CUT = K == NODE_CUT, ALL = K == NODE_ALL, EXCL = K == NODE_EXCLUDE;
  int early;
  if (NodeEntry(P, VALUE, early)) return early;
  typeDYNAMIC* D = P->DYN;
  // Results found without MOVE go under a key of their own, so that a normal search of the
  // position never takes them for its own.
  const uint64 key = EXCL ? ExclusionKey<Us>(D->HASH, MOVE) : D->HASH;

  int cut = 0;
  uint32 trans;
  if (NodeProbe<Us, K>(P, key, VALUE, depth, true, cut, trans)) return cut;
  // A tablebase value counts the excluded move too, so it cannot answer an exclusion node.
  if (!EXCL && SyzygyProbe(P, depth, &cut)) return cut;

  int v;
  if (NullMove<Us, K>(P, VALUE, depth, trans, key, MOVE, v)) return v;

  int SINGULAR = 0;
  if constexpr (CUT) {
    // Without a hash move, a search four plies shallower looks for one at this same node: depth 11
    // uses LowDepth at 7, depth 12 CutNode at 8. Its move counts only if it reached VALUE.
    if (!trans && depth > 5) {
      v = depth - 4 < 8 ? LowDepth<Us>(P, VALUE, depth - 4) : CutNode<Us>(P, VALUE, depth - 4);
      if (Stopped(P)) return 0;
      if (v >= VALUE) trans = D[1].move;
    }
    // Tests whether the hash move stands alone: the other moves are searched at reduced depth
    // against lowered bounds. At depth 20 that is depth 10 against VALUE - 20, then VALUE - 40.
    // Failing the first at height 5 gives SINGULAR 2, failing both gives 3; at height 2 both give
    // 4.
    if (depth >= 16 && trans && MoveOK<Us>(P, trans)) {
      const int r = depth < 24 ? depth / 2 : 12;
      v = Exclude<Us>(P, VALUE - depth, depth - r, trans);
      if (Stopped(P)) return 0;
      if (v < VALUE - depth) {
        const int s = 4 * P->height <= depth ? 1 : 0;
        SINGULAR = 1 + s;
        v = Exclude<Us>(P, VALUE - 2 * depth, depth - r, trans);
        if (Stopped(P)) return 0;
        if (v < VALUE - 2 * depth) SINGULAR = 8 * P->height <= depth ? 3 + s : 2 + s;
      }
    }
  }

  typeNEXT N;
  N.phase = TRANS;
  N.TARGET = P->bitboard[O::OCC];
  N.trans_move = trans;
  N.bc = 0;
  N.move = 0;
  N.mask = 0;
  N.exclude = EXCL ? MOVE : 0;
  int cnt = 0;
  // Far below the bound the move choice starts at TRANS2. At depth 10 a cut node needs a gap of
  // 240, the others 288; from 384 pawns also leave the target set. Starting cnt at 1 keeps this
  // path from reporting stalemate below.
  if (depth < 20 && VALUE - D->Value >= 48 * depth - (CUT ? 240 : 192)) {
    N.phase = TRANS2;
    cnt = 1;
    if (VALUE - D->Value >= 48 * depth - 96) N.TARGET ^= P->bitboard[O::P];
  }

  uint32 m;
  bool splitTried = false;
  for (;;) {
    // Idle threads may take the rest of the moves (not from exclusion nodes).
    if constexpr (!EXCL) {
      // The idle test comes last, after the cheap local conditions. When VELB_SPLIT returns true,
      // r is already the value of the whole node.
      if ((SPLIT_RETRY || !splitTried) && cnt >= (CUT ? SPLIT_CUT_AFTER : 1) && N.phase > TRANS && N.phase < BAD_CAPS && depth >= (CUT ? SPLIT_DEPTH_CUT : SPLIT_DEPTH_ALL) &&
          velb_idle()) {
        splitTried = true;
        int r;
        if (VELB_SPLIT(P, &N, depth, VALUE, VALUE, CUT ? SPLIT_CUT : SPLIT_ALL, &r, cnt)) return r;
        if (ALL && Stopped(P)) return 0;
      }
    }
    if (!(m = NextMove<Us>(P, &N))) break;
    const uint32 mv = m & 0x7fff;
    if (EXCL && mv == MOVE) continue;
    // The opponent can usually take back as well and repeat the position for 0, which cannot reach
    // a positive bound. The move still counts, so the node is not mistaken for stalemate.
    if (VALUE > 0 && TakesBack(P, mv)) {
      cnt++;
      continue;
    }
    const bool fromXray = (SqSet[FROM(mv)] & OurXray<Us>(D)) != 0;
    const bool late = N.phase == ORDINARY_MOVES && !(m & 0xe000) && !fromXray && (EXCL ? cnt >= 6 : cnt > 5);
    bool makeAtOnce = false;
    if (late) {
      if (depth >= 20) {
        makeAtOnce = !CUT;
      } else {
        constexpr int scale = CUT ? 1 : ALL ? 5 : 6, margin = CUT ? 35 : ALL ? 35 : 30;
        // Skips late moves whose static value plus usual gain stays short of the bound. At depth
        // 10 with cnt 8, a cut node adds 16 and asks for VALUE + 51, so a sum below VALUE + 35 is
        // skipped. The allowance doubles with each ply.
        if ((scale << (depth - 6)) + D->Value + PositionalGainOf(P, mv) < VALUE + margin + 2 * cnt) {
          cnt++;
          continue;
        }
      }
    }
    if constexpr (!CUT) {
      if (!makeAtOnce && depth < 20 && (2 << (depth - 6)) + D->Value < VALUE + 125 && N.phase == ORDINARY_MOVES &&
          P->sq[FROM(mv)] != S::K && !fromXray && !(m & 0x8000) && !SEE<Us>(P, mv)) {
        cnt++;
        continue;
      }
    }
    const bool quiet = IsQuietMove<Us>(P, mv);
    MakeMove<Us>(P, mv);
    Eval(P, VALUE - 300, VALUE + 300, mv);
    // Illegal moves leave cnt untouched, which the stalemate test after the loop relies on.
    if (Illegal<Us>(P)) {
      UndoMove<Us>(P, mv);
      continue;
    }
    int EXTEND;
    // The hash move of a cut node gains a ply for a passed pawn from the fourth rank on and
    // another for a recapture, or SINGULAR if that is more. An EXTEND of 2 cancels the normal
    // two-ply step.
    if (CUT && mv == trans) {
      EXTEND = PassedPawnArrived<Us>(P, TO(mv), 24) ? 1 : 0;
      if (TO(D->move) == TO(mv) && D->cp) EXTEND++;
      if (SINGULAR > EXTEND) EXTEND = SINGULAR;
    } else {
      EXTEND = PassedPawnArrived<Us>(P, TO(mv), 40) ? 1 : 0;
      SINGULAR = 0;
    }
    const typeDYNAMIC* C = P->DYN;
    if (C->exact) {
      v = -C->Value;
    } else if (GivesCheck<Us>(P)) {
      if (CUT) v = CheckChildSearch<Us, K>(P, VALUE, depth - 2 + (EXTEND > 1 ? EXTEND : 1));
      else v = CheckChildSearch<Us, K>(P, VALUE, depth - 1);
    } else {
      // Second chance to skip, now with the child's evaluation: at depth 10 with cnt 7, the move
      // is dropped when its value for our side is below VALUE - 40.
      if (cnt > (CUT ? 2 : 5) && depth < 20 && C->cp == 0 && (2 << (depth - 6)) - C->Value < cnt - 15 + VALUE) {
        UndoMove<Us>(P, mv);
        cnt++;
        continue;
      }
      bool reduced = false;
      if (CUT && N.phase == ORDINARY_MOVES && EXTEND == 0) {
        // The reduction grows with the logarithm of the count: cnt 4 gives BSR(8) = 3 and depth -
        // 9. A result below 2 lands in the quiescence search.
        v = ChildSearch<Us, K>(P, VALUE, depth - 6 - BSR(cnt + 4));
        reduced = true;
      } else if (!CUT && N.phase == ORDINARY_MOVES && cnt > 2) {
        v = ChildSearch<Us, K>(P, VALUE, depth - 2 + EXTEND - BSR(cnt + 1));
        reduced = true;
      }
      // A reduced search can only reject a move; one that reaches VALUE is repeated at the normal
      // depth before it may cut.
      if (!reduced || (v >= VALUE && !Stopped(P))) v = ChildSearch<Us, K>(P, VALUE, depth - 2 + EXTEND);
    }
    UndoMove<Us>(P, mv);
    if (Stopped(P)) return 0;
    cnt++;
    if (v < VALUE) {
      if (quiet && D->Value > VALUE - 50) HistoryBad(P, mv, depth);
      continue;
    }
    if (quiet) {
      HistoryGood(P, mv, depth);
      KillerUpdate(D, mv);
    }
    if constexpr (ALL) HashLowerALL(P, mv, depth, v);
    else HashLower(key, mv, depth, v);
    return v;
  }
  // An exclusion node with no other move must fail low rather than score 0, since the excluded
  // move exists; the singular test depends on it.
  if (EXCL || cnt > 0 || N.phase > TRANS2) {
    if constexpr (CUT) HashUpperCUT(P, depth, VALUE - 1);
    else HashUpper(key, depth, VALUE - 1);
    return VALUE - 1;
  }
  // No legal move and not in check: stalemate.
  return 0;
}

// The in-check twins of the three kinds.
template <Color Us, NodeKind K> int NullWindowNodeCheck(typePOS* P, int VALUE, int depth, uint32 MOVE) {
  constexpr bool CUT = K == NODE_CUT, ALL = K == NODE_ALL, EXCL = K == NODE_EXCLUDE;
  int early;
  if (NodeEntry(P, VALUE, early)) return early;
  typeDYNAMIC* D = P->DYN;
  const uint64 key = EXCL ? ExclusionKey<Us>(D->HASH, MOVE) : D->HASH;

  int cut = 0;
  uint32 trans;
  // No null move is tried in check, so a moveless bound needs no piece condition here.
  if (NodeProbe<Us, K>(P, key, VALUE, depth, false, cut, trans)) return cut;
  if (!EXCL && SyzygyProbe(P, depth, &cut)) return cut;
  if (EXCL && trans == MOVE) trans = 0;
  // The hash move is played before any evasion is generated, so nothing else would filter out a
  // move that does not fit this position.
  if (trans && !MoveOK<Us>(P, trans)) trans = 0;

  // Stays the answer if no evasion is legal: mated at height 3 scores -29997, so nearer mates
  // score lower.
  int best = P->height - VALUE_MATE, v;
  int SINGULAR = 0;
  if constexpr (CUT) {
    if (trans && depth >= 16) {
      const int r = depth < 24 ? depth / 2 : 12;
      v = ExcludeCheck<Us>(P, VALUE - depth, depth - r, trans);
      if (Stopped(P)) return 0;
      if (v < VALUE - depth) {
        const int s = 4 * P->height <= depth ? 1 : 0;
        SINGULAR = 1 + s;
        v = ExcludeCheck<Us>(P, VALUE - 2 * depth, depth - r, trans);
        if (Stopped(P)) return 0;
        if (v < VALUE - 2 * depth) SINGULAR = 8 * P->height <= depth ? 3 + s : 2 + s;
      }
    }
  }
  const int storeDepth = depth > 1 ? depth : 1;
  // cnt counts the skipped take-backs too; `searched` only the moves searched,
  // so that the first of them gets the full search.
  int cnt = 0, searched = 0;
  // Searches one evasion; true when the node is decided (v is its value).
  auto search = [&](uint32 mv, int singular) {
    if (VALUE > 0 && TakesBack(P, mv)) {
      cnt++;
      // The skipped move may be worth a draw, so the upper bound returned must not fall below 0.
      if (best < 0) best = 0;
      return false;
    }
    MakeMove<Us>(P, mv);
    Eval(P, VALUE - 300, VALUE + 300, mv);
    if (Illegal<Us>(P)) {
      UndoMove<Us>(P, mv);
      return false;
    }
    const typeDYNAMIC* C = P->DYN;
    const int p = (C->material & 0xff) > 17 ? 1 : 0;
    if (C->exact) {
      v = -C->Value;
    } else if (GivesCheck<Us>(P)) {
      v = CheckChildSearch<Us, K>(P, VALUE, singular == 0 ? depth - 1 : depth - 2 + singular);
    } else {
      bool done = false;
      if (searched > 0) {
        // Later evasions are first searched shallower. At depth 12 with cnt 1 and p 0, a cut node
        // tries depth 6 and the others 9; reaching VALUE brings a repeat at 10.
        const int less = cnt < 2 ? cnt : 2;
        const int d = CUT ? depth - 3 + p - less - (depth > 8 ? BSR(depth - 7) : 0) : depth - 2 + p - less;
        v = ChildSearch<Us, K>(P, VALUE, d);
        done = v < VALUE || Stopped(P);
      }
      if (!done) v = ChildSearch<Us, K>(P, VALUE, CUT ? depth - 2 + singular + (singular ? 0 : p) : depth - 2 + p);
    }
    UndoMove<Us>(P, mv);
    if (Stopped(P)) return v = 0, true;
    if (v >= VALUE) {
      if constexpr (ALL) HashLowerALL(P, mv, storeDepth, v);
      else HashLower(key, mv, storeDepth, v);
      return true;
    }
    if (v > best) best = v;
    cnt++;
    searched++;
    return false;
  };

  if (trans && search(trans, SINGULAR)) return v;
  typeMoveList LIST[MAX_LIST];
  typeMoveList* end = Evasions<Us>(P, LIST, ~0ULL);
  if (trans) end = RemoveMove(LIST, end, trans);
  if (EXCL) end = RemoveMove(LIST, end, MOVE & 0x7fff);
  // With shift 15 the history value sits just above the 15 move bits. It stays at or below 0xff00,
  // so the killers' 0xffff and 0xfffe sort ahead of it.
  OrderEvasions(P, LIST, end, 15);
  for (typeMoveList* l = LIST; l->move; l++)
    if (search(l->move & 0x7fff, 0)) return v;

  if constexpr (CUT) HashUpperCUT(P, storeDepth, best);
  else HashUpper(key, storeDepth, best);
  return best;
}
