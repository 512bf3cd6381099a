// The eval hash: 32768 words of key bits and a 16-bit value. It is shared by
// all search threads without a lock; each word is read and written whole
// (relaxed atomics), so a foreign or stale entry only misses.
#pragma once
#include "bits.h"

constexpr int EVAL_HASH_SIZE = 32768;
extern uint64 EvalHash[EVAL_HASH_SIZE];
void EvalHashClear();
void EvalHashStore(uint64 key, int value);
// True (and *value set) when the entry for `key` holds its value.
bool EvalHashProbe(uint64 key, int* value);
