// The root moves that keep the triple bases' result. When the bases answer
// the root, the search runs without them (with every node exact it could not
// make progress) and could otherwise play a won ending into a draw or a drawn
// one into a loss.
#pragma once
#include "position.h"

// Result of a root move from the root side's view.
enum TripleResult { TRIPLE_UNKNOWN = -2, TRIPLE_LOSS = -1, TRIPLE_DRAW = 0, TRIPLE_WIN = 1 };

// The result of the position after the legal move mv (made and taken back
// here): mate and stalemate count as their game result, otherwise the
// triple probe of the child, unknown when it does not answer.
TripleResult TripleRootResult(typePOS* POSITION, uint32 mv);

// Sets CONTROL.root.keep for the root POSITION. The caller has evaluated the root;
// the filter is active only when triple bases are loaded, the root has at
// most five men and its evaluation is exact (SETTINGS.search_tarno_bases cleared).
// Every legal move is classified; those with the best known result are kept
// (with a loss the best known, unknown moves stay too: they are no worse).
// With `gui` (0-terminated, or null) the kept moves are those of the list as
// well; an empty intersection leaves the GUI's list alone. Nothing is
// restricted when no result is known or every move keeps the same one.
// Runs on the controlling thread before the search threads start.
void KeepTripleRootResult(typePOS* POSITION, const uint32* gui);

// The root-move keeping step of the table filters: of the `legal` moves
// (move words, with their result ranks, higher better) those of rank `best`
// are kept, within the GUI's list `gui` (0-terminated, or null). CONTROL.root.keep
// restricts the search only when some legal move (of the GUI's list) is left
// out; an empty intersection with the GUI's list leaves it alone. `score` is
// the score the reports show for the kept result while the search finds no
// mate (CONTROL.root.keep.scored; the triple filter clears it).
void KeepRootMoves(const uint32* moves, const int* ranks, int legal, int best, const uint32* gui, int score);
