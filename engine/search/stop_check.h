// The periodic stop checks of a running search (thread 0 only) and the halt
// that abandons it.
#pragma once
#include "position.h"

// Thrown by the stop check alone, once it has set STOP: Search catches it,
// unwinds the board and reports. It carries nothing.
struct SearchHalted {};

extern volatile bool STOP;
extern volatile bool JUMP_IS_SET;
// White moves made by thread 0; every (NodeCheckMask() + 1)th runs CheckDone.
extern uint64 NODE_CHECK;
// The node-count interval less one, a power of two less one: 4095, and fewer
// moves when the hard limit is short, so that the clock is read often enough
// to keep the limit. Set before a search (and by ponderhit), read by thread 0.
extern uint64 NODE_CHECK_MASK;
// The interval is divided by 2 to the power of this (set by Search): under a
// node limit a parallel search counts thread 0's moves alone, while the others
// add theirs to every node total, so the limit is looked at as often as with
// one thread. Without one the checks keep one thread's pace.
extern int NODE_CHECK_SHIFT;
inline uint64 NodeCheckMask() { return NODE_CHECK_MASK >> NODE_CHECK_SHIFT; }
// Time of the last statistics line.
extern sint64 LAST_MESSAGE;
extern bool NEW_PONDERHIT;
// The search was halted by a limit of the go command: the iteration of the
// depth limit completed, the node limit reached, or the mate asked for found.
extern bool LIMIT_REACHED;
// The stop checks take the lines queued from standard input (off while the
// bench runs).
extern bool POLL_INPUT;

// Runs after every root iteration (d plies) and at the interval of NODE_CHECK
// (d = 0): the go limits, the clock and the commands queued from standard
// input (`stop`, `ponderhit`, `isready`, `quit`, `ucinewgame` and the end of
// input act; the rest is dropped). When the search must end it sets STOP and
// throws SearchHalted. With the alternative time usage it hands over to
// CheckDoneAlternative.
void CheckDone(typePOS* POSITION, int d);
void CheckDoneAlternative(typePOS* POSITION, int d);
// NODE_CHECK_MASK for a search that has `span` microseconds to its hard limit.
void SetCheckInterval(sint64 span);
// Whether the search may still spend `need` microseconds after its end (on
// the ponder move's search): always without a clock, else only if they end
// before the hard limit.
bool TimeLeft(sint64 need);
// `ponderhit`: the pondering search goes on under the clock.
void ponderhit();
