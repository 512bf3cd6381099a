// The most threads a search can use; every per-thread table has this many
// slices.
#pragma once

constexpr int MAX_CPUS = 64;
