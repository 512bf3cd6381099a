// `velbrin bench [depth]`: a fixed set of positions searched to a fixed depth.
#pragma once

constexpr int BENCH_DEFAULT_DEPTH = 11;

// Searches every bench position with a fresh 16 MB hash and prints the node
// counts, their total and the speed. Returns the total node count.
unsigned long long Bench(int depth);
