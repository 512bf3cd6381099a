/*
 * Converts gettimeofday and clock() readings to microseconds, for wall-clock and processor-time
 * measurements.
 */
#include "base/clock.h"

#include <sys/time.h>

#include <ctime>

uint64 GetClock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (uint64)tv.tv_sec * 1000000ULL + (uint64)tv.tv_usec;
}

uint64 ProcessorClock() { return (uint64)((double)clock() * 1000000.0 / CLOCKS_PER_SEC); }
