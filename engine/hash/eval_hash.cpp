#include "hash/eval_hash.h"

#include <cstring>

#include "hash/thread_tables.h"

void EvalHashClear() {
  ForEachThreadTables([](ThreadTables& t) { memset(t.eval_hash, 0, sizeof t.eval_hash); });
}

void EvalHashStore(uint64 cpu, uint64 key, int value) {
  TablesOf(cpu).eval_hash[key & (EVAL_HASH_SIZE - 1)] = (key & ~0xFFFFULL) | (uint16)value;
}

bool EvalHashProbe(uint64 cpu, uint64 key, int* value) {
  const uint64 e = TablesOf(cpu).eval_hash[key & (EVAL_HASH_SIZE - 1)];
  if ((e ^ key) & ~0xFFFFULL) return false;
  *value = (sint16)(uint16)(e & 0xFFFF);
  return true;
}
