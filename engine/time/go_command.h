// The `go` command: its words and the limits they set for the next search.
#pragma once
#include "position.h"

// Limits of the current search read from the go line.
extern int DEPTH;
extern bool DO_INFINITE, DO_PONDER, PONDER_HIT, DO_SEARCH_MOVES;
extern uint32 SEARCH_MOVES[256];
// `go nodes N`: the search ends once N nodes are searched (0: no limit).
extern sint64 NODE_LIMIT;
// `go mate N`: the search ends once it finds a mate in N moves or fewer (0: no limit).
extern int MATE_LIMIT;

// Reads the limits of a `go` command and hands the clock to a time manager.
void InitSearch(typePOS* POSITION, char* I);
