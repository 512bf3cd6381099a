/*
 * Hands the DTZ-ranked root moves to KeepRootMoves, with a score built from the best rank.
 */
#include "tablebase/SyzygyRootMoves.h"

#include "search/root_state.h"
#include "tablebase/Syzygy.h"
#include "tablebase/TripleRootMoves.h"

bool KeepSyzygyRootResult(typePOS* P, const uint32* gui) {
  uint32 moves[256];
  int ranks[256], n, best, dtz;
  if (!SyzygyRootRanks(P, moves, ranks, &n, &best, &dtz)) return false;
  // With dtz 12, a win scores 23988 and a loss -23988.
  const int score = best == 2 ? SYZYGY_WIN - dtz : best == 0 ? -(SYZYGY_WIN - dtz) : 0;
  KeepRootMoves(moves, ranks, n, best, gui, score);
  return true;
}
