/*
 * Caches evaluations in one word per slot: the low 15 key bits select it, the upper 48 are
 * compared, and the value fills the low 16.
 */
#include "hash/eval_hash.h"

#include <cstring>

uint64 EvalHash[EVAL_HASH_SIZE];

void EvalHashClear() { memset(EvalHash, 0, sizeof EvalHash); }

void EvalHashStore(uint64 key, int value) {
  __atomic_store_n(&EvalHash[key & (EVAL_HASH_SIZE - 1)], (key & ~0xFFFFULL) | (uint16)value, __ATOMIC_RELAXED);
}

bool EvalHashProbe(uint64 key, int* value) {
  const uint64 e = __atomic_load_n(&EvalHash[key & (EVAL_HASH_SIZE - 1)], __ATOMIC_RELAXED);
  if ((e ^ key) & ~0xFFFFULL) return false;
  *value = (sint16)(uint16)(e & 0xFFFF);
  return true;
}
