/*
 * Turns an engine position into a total-base lookup, then corrects the value for en passant, which
 * the bases leave out. The full probe runs the plain one on the position and again after each
 * legal en-passant capture, and keeps the better result for the side to move. Captures are made
 * and undone on the caller's own position, so threads must not share one. Start-up empties the
 * registry, so bases have to be registered after it.
 */
#include "TarnoTotalBaseScore.h"

#include <cstring>

#include "TarnoTotalBase.h"
#include "Tarno_iniz.h"
#include "mobility.h"

void (*TarnoMake)(typePOS* POSITION, uint32 move) = nullptr;
void (*TarnoUndo)(typePOS* POSITION, uint32 move) = nullptr;

bool TotalBaseScore(typePOS* POSITION, int* Value) {
  *Value = 0;
  type_PiSq PiSq;
  memset(&PiSq, 0, sizeof PiSq);
  int n = 0;
  uint64 men = POSITION->OccupiedBW & ~(SqSet[POSITION->wKsq] | SqSet[POSITION->bKsq]);
  // The record has four slots, so this test must come before the loop that fills them.
  if (POPCNT(men) > 4) return false;
  for (; men; BitClear(men)) {
    int s = BSF(men);
    PiSq.pi[n] = RIMAP[POSITION->sq[s]];
    PiSq.sq[n] = (uint8)s;
    if (PiSq.pi[n] == tbP || PiSq.pi[n] == tbp) PiSq.pedone = 1;
    n++;
  }
  PiSq.wK = POSITION->wKsq;
  PiSq.bK = POSITION->bKsq;
  PiSq.wtm = POSITION->wtm;
  uint64 ind;
  int rf;
  return fare_PQ(&PiSq, Value, &ind, nullptr, &rf);
}

namespace {

// Better of two values for the side to move: a win beats a draw, a draw beats
// any loss, and the longer of two losses is the better one.
int Better(int a, int b) {
  auto rank = [](int v) { return v == 1 ? 1000 : v == 2 ? 999 : v; };
  return rank(a) >= rank(b) ? a : b;
}

}  // namespace

bool TarnoTotalBaseScore(typePOS* POSITION, int* Value) {
  const int e = POSITION->DYN->ep;
  if (!e) return TotalBaseScore(POSITION, Value);
  int u;
  if (!TotalBaseScore(POSITION, &u)) return false;
  if (!TarnoMake || !TarnoUndo) {
    *Value = u;
    return true;
  }
  const bool white = POSITION->wtm;
  const int pawn = white ? wEnumP : bEnumP;
  int candidates[2], count = 0;
  if (white) {
    if (FILE_OF(e) != 7) candidates[count++] = e - 7;
    if (FILE_OF(e) != 0) candidates[count++] = e - 9;
  } else {
    if (FILE_OF(e) != 7) candidates[count++] = e + 9;
    if (FILE_OF(e) != 0) candidates[count++] = e + 7;
  }
  // 1, a win for the opponent, becomes 3 below, the lowest rank in Better, so u stands when no
  // capture is legal or covered.
  int r = 1;
  for (int i = 0; i < count; i++) {
    const int from = candidates[i];
    if (POSITION->sq[from] != pawn) continue;
    const uint32 move = MakeMoveWord(from, e, FlagEP);
    TarnoMake(POSITION, move);
    Mobility(POSITION);
    const bool legal = (white ? POSITION->DYN->wKcheck : POSITION->DYN->bKcheck) == 0;
    if (legal) {
      int w;
      if (!TotalBaseScore(POSITION, &w)) w = 0;
      // Larger is better for the capturing side here: captures worth 2 and 7 leave r at 7, which
      // becomes 1, a win.
      if (i == 0)
        r = w >= 2 ? w : 1;
      else
        r = w > r ? w : r;
    }
    TarnoUndo(POSITION, move);
  }
  // The opponent's value after the capture, seen from the side that captures.
  r = r >= 3 ? 1 : r == 1 ? 3 : 2;
  *Value = Better(u, r);
  return true;
}

void TotalBaseInit() {
  InitTotalBaseUtility(0);
  TarnoTotal_svuota();
  InitInitTotalBaseCache(1);
}
