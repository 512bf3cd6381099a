#include "time/go_limits.h"

int DEPTH = 255;
bool DO_INFINITE = false, DO_PONDER = false, PONDER_HIT = false, DO_SEARCH_MOVES = false;
uint32 SEARCH_MOVES[256];
sint64 NODE_LIMIT = 0;
int MATE_LIMIT = 0;

bool SearchMoveAllowed(uint32 mv) {
  if (!SearchMovesGiven()) return true;
  for (const uint32* s = SEARCH_MOVES; *s; s++)
    if ((*s & 0x7fff) == (mv & 0x7fff)) return true;
  return false;
}
