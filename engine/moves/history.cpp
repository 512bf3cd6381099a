#include "moves/history.h"

#include <cstring>

uint16 HISTORY[MAX_CPUS][16][64];
sint16 MAX_POSITIONAL_GAIN[MAX_CPUS][16][4096];

void ResetPositionalGain() { memset(MAX_POSITIONAL_GAIN, 0, sizeof(MAX_POSITIONAL_GAIN)); }

void HistoryReset() {
  for (auto& cpu : HISTORY)
    for (auto& piece : cpu)
      for (auto& h : piece) h = 2048;
}
