#include "moves/history.h"

uint16 HISTORY[4][16][64];

void HistoryReset() {
  for (auto& cpu : HISTORY)
    for (auto& piece : cpu)
      for (auto& h : piece) h = 2048;
}
