// The tables each search thread keeps to itself, so that no two threads write
// the same cache lines at every evaluation or move: its evaluation hash, the
// largest positional gains it has seen and its history counters. Thread 0's exist from the start;
// another thread's are made when a search first asks for that thread, and
// kept (nobody pays for 64 threads' tables without asking for them).
#pragma once
#include "bits.h"
#include "hash/eval_hash.h"
#include "base/thread_limit.h"

// The starting value of every history counter (as after a new game).
constexpr uint16 HISTORY_START = 2048;

struct ThreadTables {
  uint64 eval_hash[EVAL_HASH_SIZE] = {};
  sint16 positional_gain[16][4096] = {};
  uint16 history[16][64];  // by piece and target square (moves/history.h)
#if defined(SMP_STATS) && SMP_STATS
  // Measurement builds: probes of the evaluation hash and the hits among them.
  uint64 eval_probes = 0, eval_hits = 0;
#endif
  // A thread's tables start empty, with the history counters at their start.
  ThreadTables() {
    for (auto& piece : history)
      for (auto& h : piece) h = HISTORY_START;
  }
};

// Per thread, its tables (none for threads never asked for).
extern ThreadTables* THREAD_TABLES[MAX_CPUS];
inline ThreadTables& TablesOf(uint64 cpu) { return *THREAD_TABLES[cpu]; }

// Makes the tables of the threads below `threads` that have none yet (as
// after a new game); only while no worker searches.
void ThreadTablesReserve(int threads);

template <class F> void ForEachThreadTables(F f) {
  for (ThreadTables* t : THREAD_TABLES)
    if (t) f(*t);
}
