// The limits of the next search, as the `go` command set them.
#pragma once
#include "position.h"

struct typeGoLimits {
  int depth = 255;
  bool infinite = false, ponder = false;
  // A `ponderhit` turned the pondering search into an ordinary one.
  bool ponder_hit = false;
  // The word `searchmoves` came, and the moves after it (0-terminated).
  bool search_moves_word = false;
  uint32 search_moves[256] = {};
  // `go nodes N`: the search ends once N nodes are searched (0: no limit).
  sint64 nodes = 0;
  // `go mate N`: the search ends once it finds a mate in N moves or fewer (0: no limit).
  int mate = 0;

  // The root is restricted to the moves of `searchmoves`: the word with at
  // least one move after it (without any, every move may be searched).
  bool SearchMovesGiven() const { return search_moves_word && search_moves[0]; }
  // Whether the root may search mv (bits 0-14): always without a restriction.
  bool Allows(uint32 mv) const;
};
