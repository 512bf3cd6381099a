#include "moves/history.h"

#include <cstring>

uint16 HISTORY[MAX_CPUS][16][64];

void HistoryReset() {
  for (auto& cpu : HISTORY)
    for (auto& piece : cpu)
      for (auto& h : piece) h = 2048;
}
