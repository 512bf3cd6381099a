// Bit helpers used by every bitboard routine.
#pragma once
#include <cstdint>

typedef uint64_t uint64;
typedef int64_t sint64;
typedef uint32_t uint32;
typedef int32_t sint32;
typedef uint16_t uint16;
typedef int16_t sint16;
typedef uint8_t uint8;
typedef int8_t sint8;

// Index of the lowest set bit; never called with 0.
static inline int BSF(uint64 w) { return __builtin_ctzll(w); }
// Index of the highest set bit; never called with 0.
static inline int BSR(uint64 w) { return 63 - __builtin_clzll(w); }
// Number of set bits (the POPCNT instruction; the build targets x86-64 with POPCNT).
static inline int POPCNT(uint64 w) { return __builtin_popcountll(w); }

// Clears the lowest set bit.
static inline void BitClear(uint64& w) { w &= w - 1; }
