// History counters of quiet moves, one slice per search thread.
#pragma once
#include "bits.h"
#include "base/thread_limit.h"

extern uint16 HISTORY[MAX_CPUS][16][64];
// Every counter back to its starting value 2048.
void HistoryReset();
