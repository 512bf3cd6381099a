// The number of search threads.
#pragma once
#include "base/settings.h"

// The threads are SETTINGS.cpus and SETTINGS.titanic_mode; the current search
// runs on the pools of the parallel search.
extern bool SMP_SEARCH;
