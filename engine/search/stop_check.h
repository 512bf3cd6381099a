// The periodic stop checks of a running search (thread 0 only) and the halt
// that abandons it.
#pragma once
#include "position.h"
#include "search/search_control.h"

// Thrown by the stop check alone, once it has set the stop flag: Search catches it,
// unwinds the board and reports. It carries nothing.
struct SearchHalted {};

// The stop check's state is part of the search-control record (the stop
// flag, the node count between checks and its interval).
inline uint64 NodeCheckMask() { return CONTROL.node_check_mask >> CONTROL.node_check_shift; }

// Runs after every root iteration (d plies) and at the interval of CONTROL.node_check
// (d = 0): the go limits, the clock and the commands queued from standard
// input (`stop`, `ponderhit`, `isready`, `quit`, `ucinewgame` and the end of
// input act; the rest is dropped). When the search must end it sets the stop flag and
// throws SearchHalted. With the alternative time usage it hands over to
// CheckDoneAlternative.
void CheckDone(typePOS* POSITION, int d);
void CheckDoneAlternative(typePOS* POSITION, int d);
// CONTROL.node_check_mask for a search that has `span` microseconds to its hard limit.
void SetCheckInterval(sint64 span);
// Whether the search may still spend `need` microseconds after its end (on
// the ponder move's search): always without a clock, else only if they end
// before the hard limit.
bool TimeLeft(sint64 need);
// `ponderhit`: the pondering search goes on under the clock.
void ponderhit();
