// Search limits, stop requests and the periodic checks of a running search.
#pragma once
#include "position.h"

extern volatile bool STOP;
extern volatile bool JUMP_IS_SET;
extern uint64 NODE_CHECK;

// Reads the limits of a `go` command.
void InitSearch(typePOS* POSITION, char* I);
// Runs after every root iteration (d plies) and every 4096 nodes of thread 0 (d = 0).
void CheckDone(typePOS* POSITION, int d);
// Sets STOP and abandons a running search.
void HaltSearch(int tr);
void ponderhit();
