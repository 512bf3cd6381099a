// History counters of quiet moves, one table per search thread (kept with
// the thread's other tables).
#pragma once
#include "bits.h"
#include "hash/thread_tables.h"

// Thread cpu's counters, by piece and target square.
inline uint16 (&HistoryOf(uint64 cpu))[16][64] { return TablesOf(cpu).history; }
// Every counter of every thread back to its starting value HISTORY_START.
void HistoryReset();
// The same for one thread's tables.
void HistoryReset(ThreadTables& t);
