/*
 * Gives thread 0 static tables and allocates the others on request, keeping those already made.
 */
#include "hash/thread_tables.h"

#include <new>

namespace {
ThreadTables MAIN_THREAD_TABLES;
}

ThreadTables* THREAD_TABLES[MAX_CPUS] = {&MAIN_THREAD_TABLES};

void ThreadTablesReserve(int threads) {
  for (int cpu = 1; cpu < threads && cpu < MAX_CPUS; cpu++)
    if (!THREAD_TABLES[cpu]) THREAD_TABLES[cpu] = new ThreadTables;
}
