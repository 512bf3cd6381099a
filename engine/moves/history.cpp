#include "moves/history.h"

void HistoryReset(ThreadTables& t) {
  for (auto& piece : t.history)
    for (auto& h : piece) h = 2048;
}

void HistoryReset() {
  ForEachThreadTables([](ThreadTables& t) { HistoryReset(t); });
}
