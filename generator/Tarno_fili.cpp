/*
 * Prefers the process's affinity mask over the online processor count, and returns 1 when both
 * fail.
 */
#include "Tarno_fili.h"

#include <sched.h>
#include <unistd.h>

int nuclei_disponibili() {
  cpu_set_t insieme;
  CPU_ZERO(&insieme);
  if (sched_getaffinity(0, sizeof(insieme), &insieme) == 0) {
    const int n = CPU_COUNT(&insieme);
    if (n > 0) return n;
  }
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}
