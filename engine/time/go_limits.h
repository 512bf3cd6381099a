// The limits of the next search, as the `go` command set them.
#pragma once
#include "position.h"

// Limits of the current search read from the go line.
extern int DEPTH;
extern bool DO_INFINITE, DO_PONDER, PONDER_HIT, DO_SEARCH_MOVES;
extern uint32 SEARCH_MOVES[256];
// The root is restricted to the moves of `searchmoves`: the word with at least
// one move after it (without any, every move may be searched).
inline bool SearchMovesGiven() { return DO_SEARCH_MOVES && SEARCH_MOVES[0]; }
// Whether the root may search mv (bits 0-14): always without a restriction.
bool SearchMoveAllowed(uint32 mv);
// `go nodes N`: the search ends once N nodes are searched (0: no limit).
extern sint64 NODE_LIMIT;
// `go mate N`: the search ends once it finds a mate in N moves or fewer (0: no limit).
extern int MATE_LIMIT;
