// History counters of quiet moves, one slice per search thread.
#pragma once
#include "bits.h"
#include "base/thread_limit.h"

extern uint16 HISTORY[MAX_CPUS][16][64];
// The largest positional gain seen per piece and move, one slice per thread
// (the evaluation records it, the move ordering reads it).
extern sint16 MAX_POSITIONAL_GAIN[MAX_CPUS][16][4096];
void ResetPositionalGain();
// Every counter back to its starting value 2048.
void HistoryReset();
