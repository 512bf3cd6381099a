/*
 * Searches shallow nodes with a null window, deciding only whether the side to move reaches VALUE.
 * LowDepth handles nodes without check and LowDepthCheck those in check; they call each other for
 * the other side with 1 - VALUE and pass to Qsearch when fewer than two plies remain. Both try the
 * draw test, the hash table and the tablebases before any move, and store the outcome as a lower
 * or upper bound. D stays on this node's ply record while P->DYN moves to the child between
 * MakeMove and UndoMove.
 */
#include "search/low_depth.h"

#include "moves/next_move.h"
#include "search/node_steps.h"
#include "tablebase/Syzygy.h"
#include "eval/evaluation.h"
#include "base/settings.h"
#include "search/qsearch.h"

template <Color Us> int LowDepth(typePOS* POSITION, int VALUE, int depth) {
  using O = Side<Side<Us>::them>;
  constexpr Color Them = Side<Us>::them;
  typePOS* const P = POSITION;
  if (VALUE < -29999) return -29999;
  if (VALUE > 29999) return 29999;
  typeDYNAMIC* D = P->DYN;
  // Cleared first so that an early return leaves no move from an earlier search in the next
  // record.
  D[1].move = 0;
  // With VALUE 100, a static value of -1026 gives 99 and the node fails low at once.
  if (D->Value + 1125 < VALUE) return VALUE - 1;
  if (DrawOrStopped(P)) return 0;
  if (TooDeep(P)) return D->Value;

  HashMovePick pick;
  int cut = 0;
  bool hit = false;
  ForEachMatch(D->HASH, [&](typeHash* e) {
    if (hit) return;
    // DepthLower goes with ValueUpper for a fail high, DepthUpper with ValueLower for a fail low.
    // The first entry that decides wins; the others only offer their move.
    if (e->DepthLower >= depth && e->ValueUpper >= VALUE) {
      D[1].move = e->move;
      hit = true, cut = e->ValueUpper;
    } else if (e->DepthUpper >= depth && e->ValueLower < VALUE) {
      hit = true, cut = e->ValueLower;
    } else {
      pick.offer(e);
    }
    if (hit) RefreshAge(e);
  });
  if (hit) return cut;
  if (SyzygyProbe(P, depth, &cut)) return cut;
  const uint32 trans = pick.move;

  // At depth 3 the margin is 100, so a static value of 250 ends the node for any VALUE up to 150.
  if (VALUE <= D->Value - 70 - 10 * depth) return D->Value;

  if (VALUE <= D->Value && HasPiece<Us>(D)) {
    MakeNull(P);
    int v = -Qsearch<Them>(P, 1 - VALUE, 0);
    UndoNull(P);
    if (Stopped(P)) return 0;
    if (SETTINGS.verify_null && v >= VALUE) {
      const uint8 flags = D->flags;
      // The two low flag bits are cleared for the verifying search only and put back before the
      // stop test can return.
      D->flags &= ~3;
      v = Qsearch<Us>(P, VALUE, 0);
      D->flags = flags;
      if (Stopped(P)) return 0;
    }
    if (v >= VALUE) {
      // This entry would carry no move, so it is written only when no hash move is known.
      if (!trans) HashLower(D->HASH, 0, depth, v);
      return v;
    }
  }

  typeNEXT N;
  int best = D->Value < VALUE - 1 ? D->Value : VALUE - 1;
  N.TARGET = P->bitboard[O::OCC];
  N.trans_move = trans;
  N.phase = TRANS;
  N.bc = 0;
  N.move = 0;
  N.mask = 0;
  N.exclude = 0;
  // The further the static value lies below VALUE, the fewer moves are tried. At depth 2 a gap
  // above 66 leaves captures and checks; from 139 pawns are no longer targets, from 464 minor
  // pieces, and from 664 rooks.
  if (D->Value + 50 + 8 * depth < VALUE) {
    N.phase = TRANS2;
    if (VALUE >= D->Value + 75 + 32 * depth) {
      // XOR removes the pawns because TARGET still holds all enemy pieces. The additions to best
      // allow for the material that is no longer tried.
      N.TARGET ^= P->bitboard[O::P];
      if (OurAtt<Us>(D) & P->bitboard[O::P]) best += 125;
      if (depth <= 3 && VALUE >= D->Value + 400 + 32 * depth) {
        N.TARGET ^= P->bitboard[O::N] | P->bitboard[O::BL] | P->bitboard[O::BD];
        best += 300;
        if (VALUE >= D->Value + 600 + 32 * depth) {
          N.TARGET ^= P->bitboard[O::R];
          best += 200;
        }
      }
    }
  } else if (depth <= 3 && VALUE > D->Value + 4 * depth) {
    N.phase = TRANS3;
    // At depth 2 with VALUE 20 above the static value, a quiet move needs a recorded gain of at
    // least 8 + 5 + 20 = 33.
    N.mask = 4 * depth + 5 + VALUE - D->Value;
  }

  const bool morePieces = HasMoreThanPawns<Us>(P);
  int cnt = 0;
  uint32 m;
  while ((m = NextMove<Us>(P, &N))) {
    const uint32 mv = m & 0x7fff;
    // Such a move is credited with 0 without being made, which cannot reach a positive VALUE.
    if (VALUE > 0 && TakesBack(P, mv)) {
      cnt++;
      if (best < 0) best = 0;
      continue;
    }
    const bool fromXray = (SqSet[FROM(mv)] & OurXray<Us>(D)) != 0;
    // With depth 4, cnt 5, static value 0, VALUE 10 and gain 40, the test is 48 < 60 and the move
    // is skipped. It still counts, which tightens the limit for later ones.
    if (cnt >= depth && N.phase == ORDINARY_MOVES && !(m & 0xe000) && !fromXray && morePieces &&
        2 * depth + D->Value + PositionalGainOf(P, mv) < VALUE + 40 + 2 * cnt) {
      cnt++;
      continue;
    }
    if ((!P->sq[TO(mv)] || (depth <= 5 && !(m & 0x300000))) && !fromXray && P->sq[FROM(mv)] != Side<Us>::K &&
        !IsEP(mv) && mv != trans && !SEE<Us>(P, mv)) {
      cnt++;
      continue;
    }
    MakeMove<Us>(P, mv);
    // Eval must come before the tests below, which read the child's value and exact flag.
    Eval(P, VALUE - 150, VALUE + 150, mv);
    // Checks belong to the QUIET_CHECKS3 step, so a positional move that gives check is dropped.
    if (Illegal<Us>(P) || (N.phase == POSITIONAL_GAIN_PHASE && GivesCheck<Us>(P))) {
      UndoMove<Us>(P, mv);
      continue;
    }
    const typeDYNAMIC* C = P->DYN;
    int v;
    if (C->exact) {
      v = -C->Value;
    } else if (GivesCheck<Us>(P)) {
      v = -LowDepthCheck<Them>(P, 1 - VALUE, depth - 1);
    } else {
      // The child's value gives a second chance to skip: at depth 4 with cnt 6 and VALUE 20, the
      // move needs at least 18 for our side.
      if (cnt >= depth && 2 * depth - C->Value < cnt + VALUE) {
        UndoMove<Us>(P, mv);
        cnt++;
        continue;
      }
      v = depth - 2 < 2 ? -Qsearch<Them>(P, 1 - VALUE, 0) : -LowDepth<Them>(P, 1 - VALUE, depth - 2);
    }
    cnt++;
    UndoMove<Us>(P, mv);
    // Leaving before the hash and history updates keeps the value of an aborted search out of
    // them.
    if (Stopped(P)) return 0;
    const bool quiet = IsQuiet(mv, D + 1);
    if (v >= VALUE) {
      if (quiet) {
        HistoryGood(P, mv, depth);
        KillerUpdate(D, mv);
      }
      HashLower(D->HASH, mv, depth, v);
      return v;
    }
    if (v > best) best = v;
    if (quiet && D->Value > VALUE - 50) HistoryBad(P, mv, depth);
  }
  // Only the TRANS chain offers all classes of moves, so only there does a zero count mean
  // stalemate.
  if (cnt == 0 && N.phase < TRANS2) return 0;
  HashUpper(D->HASH, depth, best);
  return best;
}

template <Color Us> int LowDepthCheck(typePOS* POSITION, int VALUE, int depth) {
  constexpr Color Them = Side<Us>::them;
  typePOS* const P = POSITION;
  if (VALUE < -29999) return -29999;
  if (VALUE > 29999) return 29999;
  typeDYNAMIC* D = P->DYN;
  D[1].move = 0;
  if (DrawOrStopped(P)) return 0;
  if (TooDeep(P)) return D->Value;

  HashMovePick pick;
  int cut = 0;
  bool hit = false;
  ForEachMatch(D->HASH, [&](typeHash* e) {
    if (hit) return;
    // Depth may be zero or less here, so a depth field of 0 must be ruled out explicitly. For the
    // same reason storeDepth is at least 1.
    if (e->DepthLower && e->DepthLower >= depth && e->ValueUpper >= VALUE) {
      D[1].move = e->move;
      hit = true, cut = e->ValueUpper;
    } else if (e->DepthUpper && e->DepthUpper >= depth && e->ValueLower < VALUE) {
      hit = true, cut = e->ValueLower;
    } else {
      pick.offer(e);
    }
    if (hit) RefreshAge(e);
  });
  if (hit) return cut;
  if (SyzygyProbe(P, depth, &cut)) return cut;
  uint32 trans = pick.move;
  // This node does not use NextMove, so it must validate the hash move itself.
  if (trans && !MoveOK<Us>(P, trans)) trans = 0;

  // The starting value is mate at this height, and it stands if no evasion proves legal.
  int best = P->height - VALUE_MATE, pruned = 0;
  const int storeDepth = depth > 1 ? depth : 1;
  // Searches one evasion; true when it fails high (v holds the value).
  auto search = [&](uint32 mv, int& v) {
    MakeMove<Us>(P, mv);
    Eval(P, VALUE - 150, VALUE + 150, mv);
    if (Illegal<Us>(P)) {
      UndoMove<Us>(P, mv);
      return false;
    }
    const typeDYNAMIC* C = P->DYN;
    const int phaseBonus = (C->material & 0xff) > 17 ? 1 : 0;
    if (C->exact) {
      v = -C->Value;
    } else if (GivesCheck<Us>(P)) {
      v = -LowDepthCheck<Them>(P, 1 - VALUE, depth - 1 + phaseBonus);
    } else {
      const int d = depth - 2 + phaseBonus;
      v = d < 2 ? -Qsearch<Them>(P, 1 - VALUE, 0) : -LowDepth<Them>(P, 1 - VALUE, d);
    }
    UndoMove<Us>(P, mv);
    // Returning true with 0 makes the caller leave at once, with nothing stored.
    if (Stopped(P)) {
      v = 0;
      return true;
    }
    if (v > best) best = v;
    if (v >= VALUE) {
      HashLower(D->HASH, mv, storeDepth, v);
      return true;
    }
    return false;
  };

  int v;
  if (trans) {
    if (VALUE > 0 && TakesBack(P, trans)) {
      if (best < 0) best = 0;
    } else if (search(trans, v)) {
      return v;
    }
  }
  typeMoveList LIST[MAX_LIST];
  typeMoveList* end = Evasions<Us>(P, LIST, ~0ULL);
  // The hash move has been searched or credited with 0 already, so it must not come again.
  if (trans) end = RemoveMove(LIST, end, trans);
  OrderEvasions(P, LIST, end, 16);
  for (typeMoveList* l = LIST; l->move; l++) {
    const uint32 m = l->move, mv = m & 0x7fff;
    if (VALUE > 0 && TakesBack(P, mv)) {
      if (best < 0) best = 0;
      continue;
    }
    if ((m & 0x8000) && VALUE > -25000 && !SEE<Us>(P, mv)) {
      pruned++;
      continue;
    }
    if (search(mv, v)) return v;
  }
  // A skipped evasion may have been legal, so a mate score would be unproven; the node reports a
  // plain fail low instead.
  if (pruned && best < -25000) best = VALUE - 1;
  HashUpper(D->HASH, storeDepth, best);
  return best;
}

template int LowDepth<WHITE>(typePOS*, int, int);
template int LowDepth<BLACK>(typePOS*, int, int);
template int LowDepthCheck<WHITE>(typePOS*, int, int);
template int LowDepthCheck<BLACK>(typePOS*, int, int);
