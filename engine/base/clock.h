// Clock helpers of the engine.
#pragma once
#include "bits.h"

// Wall-clock time in microseconds.
uint64 GetClock();
// Processor time of the process in microseconds.
uint64 ProcessorClock();
