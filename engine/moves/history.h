// History counters of quiet moves, one slice per search thread.
#pragma once
#include "bits.h"

extern uint16 HISTORY[4][16][64];
// Every counter back to its starting value 2048.
void HistoryReset();
