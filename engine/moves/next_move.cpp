/*
 * Hands a search node one move per call by resuming a switch at N->phase. TRANS runs through
 * captures, killers, ordinary moves and deferred captures; TRANS2 takes captures on TARGET, then
 * quiet checks; TRANS3 adds moves with a recorded gain. The next phase is stored before a step
 * returns, while N->LIST and its cursor N->move are reused from class to class. The caller must
 * undo the last move before asking again, since the board is read afresh.
 */
#include "moves/next_move.h"

#include "moves/SEE.h"
#include "moves/move_list.h"
#include "moves/side_moves.h"
#include "moves/quiet_checks.h"

template <Color Us> uint32 NextMove(typePOS* POSITION, typeNEXT* N) {
  using S = Side<Us>;
  typePOS* const P = POSITION;
  const typeDYNAMIC* D = P->DYN;
  const uint32 trans = N->trans_move;
  uint32 m;
  // Killers come from other positions, so they are tested on this board. An occupied destination
  // would make the killer a capture, a class already dealt with.
  auto playableKiller = [&](uint32 k) { return k && k != trans && !P->sq[TO(k)] && MoveOK<Us>(P, k); };

  switch (N->phase) {
    case TRANS:
      N->phase = CAPTURE_GEN;
      if (trans && MoveOK<Us>(P, trans)) return trans;
      [[fallthrough]];
    case CAPTURE_GEN:
      N->phase = CAPTURE_MOVES;
      N->move = 0;
      Captures<Us>(P, N->LIST, P->bitboard[Side<S::them>::OCC]);
      [[fallthrough]];
    case CAPTURE_MOVES:
      while ((m = SelectNext(N->LIST, N->move))) {
        if ((m & 0x7fff) == trans) continue;
        // Bits 20 and 21 are the even and good capture flags, so SEE is spent only on captures
        // with neither.
        if ((m & 0x300000) || SEE<Us>(P, m)) return m;
        // A list too long to defer (no chess position gets here) plays it now.
        if (N->bc >= BAD_CAPS_SIZE - 1) return m;
        // At most entries 0 to 62 are filled, which leaves slot 63 for the closing zero.
        N->BAD_CAPS[N->bc++] = m;
      }
      N->phase = KILLER1;
      if (playableKiller(D->killer1)) return D->killer1;
      [[fallthrough]];
    case KILLER1:
      N->phase = KILLER2;
      if (playableKiller(D->killer2)) return D->killer2;
      [[fallthrough]];
    case KILLER2: {
      N->phase = ORDINARY_MOVES;
      N->move = 0;
      typeMoveList* end = Ordinary<Us>(P, N->LIST);
      SortOrdinary(N->LIST, end, trans, D->killer1, D->killer2);
    }
      [[fallthrough]];
    case ORDINARY_MOVES:
      if ((m = N->LIST[N->move].move)) {
        N->move++;
        return m;
      }
      N->phase = BAD_CAPS;
      N->move = 0;
      N->BAD_CAPS[N->bc] = 0;
      [[fallthrough]];
    case BAD_CAPS:
      if ((m = N->BAD_CAPS[N->move])) N->move++;
      return m;

    case TRANS2:
      N->phase = CAPTURE_PGEN2;
      if (trans && MoveOK<Us>(P, trans)) return trans;
      [[fallthrough]];
    case CAPTURE_PGEN2:
      N->phase = CAPTURE_MOVES2;
      N->move = 0;
      Captures<Us>(P, N->LIST, N->TARGET);
      [[fallthrough]];
    case CAPTURE_MOVES2:
      while ((m = SelectNext(N->LIST, N->move)))
        if ((m & 0x7fff) != trans) return m;
      N->move = 0;
      N->phase = QUIET_CHECKS;
      // Passing TARGET again splits the work: an enemy piece left out of it was skipped above and
      // may still be captured here with check.
      QuietChecks<Us>(P, N->LIST, N->TARGET);
      [[fallthrough]];
    case QUIET_CHECKS:
    case EVADE_PHASE:
    case POSITIONAL_GAIN_PHASE:
      if ((m = N->LIST[N->move].move)) N->move++;
      return m;

    case TRANS3:
      N->phase = CAPTURE_GEN3;
      if (trans && MoveOK<Us>(P, trans)) return trans;
      [[fallthrough]];
    case CAPTURE_GEN3:
      N->phase = CAPTURE_MOVES3;
      N->move = 0;
      Captures<Us>(P, N->LIST, P->bitboard[Side<S::them>::OCC]);
      [[fallthrough]];
    case CAPTURE_MOVES3:
      while ((m = SelectNext(N->LIST, N->move)))
        if ((m & 0x7fff) != trans) return m;
      N->move = 0;
      N->phase = QUIET_CHECKS3;
      QuietChecks<Us>(P, N->LIST, P->bitboard[Side<S::them>::OCC]);
      [[fallthrough]];
    case QUIET_CHECKS3:
      if ((m = N->LIST[N->move].move)) {
        N->move++;
        return m;
      }
      N->move = 0;
      N->phase = POSITIONAL_GAIN_PHASE;
      // N->mask is a plain number here, the smallest gain a move needs, not a set of squares.
      PositionalMoves<Us>(P, N->LIST, N->mask);
      if ((m = N->LIST[N->move].move)) N->move++;
      return m;

    default:
      return 0;
  }
}

template uint32 NextMove<WHITE>(typePOS*, typeNEXT*);
template uint32 NextMove<BLACK>(typePOS*, typeNEXT*);
