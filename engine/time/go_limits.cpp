/*
 * Matches a root move against the zero-terminated list by its low 15 bits.
 */
#include "time/go_limits.h"

bool typeGoLimits::Allows(uint32 mv) const {
  if (!SearchMovesGiven()) return true;
  for (const uint32* s = search_moves; *s; s++)
    if ((*s & 0x7fff) == (mv & 0x7fff)) return true;
  return false;
}
