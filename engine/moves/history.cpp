/*
 * Puts history counters back to HISTORY_START, for one thread or all.
 */
#include "moves/history.h"

void HistoryReset(ThreadTables& t) {
  for (auto& piece : t.history)
    for (auto& h : piece) h = HISTORY_START;
}

void HistoryReset() {
  ForEachThreadTables([](ThreadTables& t) { HistoryReset(t); });
}
