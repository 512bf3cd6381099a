/*
 * Keeps a direct-mapped table per search thread in which one 64-bit word packs the upper 48 key
 * bits with a 16-bit value. A store overwrites whatever the slot held, and thread cpu's tables
 * must already exist, since they are dereferenced unchecked.
 */
#include "hash/eval_hash.h"

#include <cstdio>
#include <cstring>

#include "hash/thread_tables.h"

void EvalHashClear() {
  ForEachThreadTables([](ThreadTables& t) { memset(t.eval_hash, 0, sizeof t.eval_hash); });
}

// The value must fit a signed 16-bit number: -5 is packed as 0xFFFB and the probe's sint16 cast
// turns it back into -5.
void EvalHashStore(uint64 cpu, uint64 key, int value) {
  TablesOf(cpu).eval_hash[key & (EVAL_HASH_SIZE - 1)] = (key & ~0xFFFFULL) | (uint16)value;
}

bool EvalHashProbe(uint64 cpu, uint64 key, int* value) {
  const uint64 e = TablesOf(cpu).eval_hash[key & (EVAL_HASH_SIZE - 1)];
#if defined(SMP_STATS) && SMP_STATS
  TablesOf(cpu).eval_probes++;
  if (!((e ^ key) & ~0xFFFFULL)) TablesOf(cpu).eval_hits++;
#endif
  if ((e ^ key) & ~0xFFFFULL) return false;
  *value = (sint16)(uint16)(e & 0xFFFF);
  return true;
}

#if defined(SMP_STATS) && SMP_STATS
namespace {
// Measurement builds: each thread's evaluation-hash hit rate at exit.
struct EvalHashReport {
  ~EvalHashReport() {
    for (int cpu = 0; cpu < MAX_CPUS; cpu++)
      if (THREAD_TABLES[cpu] && THREAD_TABLES[cpu]->eval_probes)
        fprintf(stderr, "eval-hash thread %d: %llu probes, %.1f%% hits\n", cpu,
                (unsigned long long)THREAD_TABLES[cpu]->eval_probes,
                100.0 * (double)THREAD_TABLES[cpu]->eval_hits / (double)THREAD_TABLES[cpu]->eval_probes);
  }
} eval_hash_report;
}  // namespace
#endif
