// `velbrin bench [depth] [threads]`: a fixed set of positions searched to a
// fixed depth, by one thread or by several sharing the tree.
#pragma once

constexpr int BENCH_DEFAULT_DEPTH = 11;

constexpr int BENCH_DEFAULT_HASH_MB = 16;

// Searches every bench position with a fresh hash of hash_mb megabytes and
// prints the node counts, their total and the speed (with several threads
// also the time to finish). Returns the total node count.
unsigned long long Bench(int depth, int threads = 1, int hash_mb = BENCH_DEFAULT_HASH_MB);
