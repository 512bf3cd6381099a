// Move-path enumeration: counts the legal move tree of a position, the check
// of the move generators against known totals.
#pragma once
#include "position.h"

// Deepest tree `go perft` and `velbrin perft` accept.
constexpr int MAX_PERFT_DEPTH = 20;

// Number of legal move sequences of `depth` plies (depth >= 1).
uint64 Perft(typePOS* POSITION, int depth);
// Prints one line per legal root move with the count below it ("e2e4: 20"),
// an empty line and "Nodes searched: <total>"; returns the total.
uint64 PerftDivide(typePOS* POSITION, int depth);
// The depth of a perft request ("3"), or 0 after printing an info string
// that refuses it.
int PerftDepth(const char* text);
// `go perft <depth>`: the text after "go perft".
void GoPerft(typePOS* POSITION, const char* text);
// `velbrin perft <depth> [startpos | fen <FEN> | <FEN>] [moves ...]` from the
// command line; returns the exit status.
int PerftMain(typePOS* POSITION, int argc, char** argv);
