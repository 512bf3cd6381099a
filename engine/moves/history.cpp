#include "moves/history.h"

void HistoryReset(ThreadTables& t) { t.ResetHistory(); }

void HistoryReset() {
  ForEachThreadTables([](ThreadTables& t) { HistoryReset(t); });
}
