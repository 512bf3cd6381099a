// The eval hash: 32768 words of key bits and a 16-bit value, one per search
// thread (in its ThreadTables), so no thread writes another's lines.
#pragma once
#include "bits.h"

constexpr int EVAL_HASH_SIZE = 32768;
// Empties every thread's eval hash.
void EvalHashClear();
void EvalHashStore(uint64 cpu, uint64 key, int value);
// True (and *value set) when thread cpu's entry for `key` holds its value.
bool EvalHashProbe(uint64 cpu, uint64 key, int* value);
