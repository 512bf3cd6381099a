// The number of search threads.
#pragma once
#include "bits.h"

// Most threads a search can use; every per-thread table has this many slices.
constexpr int MAX_CPUS = 4;

// Settings: the threads of the parallel search (1 to MAX_CPUS) and whether
// the search runs in parallel at all.
extern volatile uint64 CPUS_SIZE;
extern bool TITANIC_MODE;
// The current search runs on the pools of the parallel search.
extern bool SMP_SEARCH;
