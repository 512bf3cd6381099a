// The number of search threads.
#pragma once
#include "base/thread_limit.h"
#include "bits.h"


// Settings: the threads of the parallel search (1 to MAX_CPUS) and whether
// the search runs in parallel at all.
extern volatile uint64 CPUS_SIZE;
extern bool TITANIC_MODE;
