#include "search/ponder_move.h"

#include "base/clock.h"
#include "search/node_steps.h"
#include "search/pv_node.h"
#include "search/stop_check.h"

bool Valid(const typePOS* P, uint32 m) { return P->wtm ? WhiteOK(P, m) : BlackOK(P, m); }

bool PlayLegal(typePOS* P, uint32 m) {
  const bool white = P->wtm;
  Make(P, m);
  Eval(P, EVAL_MIN, EVAL_MAX, m);
  if (white ? P->DYN->wKcheck : P->DYN->bKcheck) {
    Undo(P, m);
    return false;
  }
  return true;
}

uint32 SearchPonderMove(typePOS* P) {
  // Each depth only if it can end before the hard limit, guessed at four
  // times the depth before it.
  const bool check = P->wtm ? P->DYN->wKcheck != 0 : P->DYN->bKcheck != 0;
  P->DYN[1].move = 0;
  sint64 last = 0;
  for (int d = 2; d <= 10 && TimeLeft(4 * last); d += 2) {
    const uint64 begin = GetClock();
    if (P->wtm) PVNodeWhite(P, -32750, 32750, d, check);
    else PVNodeBlack(P, -32750, 32750, d, check);
    last = (sint64)(GetClock() - begin);
  }
  return P->DYN[1].move;
}
