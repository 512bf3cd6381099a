/*
 * Fills the hash-key tables from one generator whose state is randkey, so adding, dropping or
 * reordering a draw changes every later key.
 */
#include "zobrist_keys.h"

uint64 ZOBRIST[16][64];
uint64 ZobristCastling[16];
uint64 ZobristEP[8];
uint64 ZobristWTM;
uint64 randkey = 1;
uint64 ZobristEvalSeed;

uint16 RAND16() {
  randkey = randkey * 0x79a51220a173d66dULL + 0x499602d3ULL;
  return (uint16)(randkey >> 32);
}

uint64 GET_RAND() {
  // Separate statements fix the draw order, highest 16 bits first.
  uint64 k = (uint64)RAND16() << 48;
  k |= (uint64)RAND16() << 32;
  k |= (uint64)RAND16() << 16;
  return k | RAND16();
}

void InitZobrist() {
  ZobristWTM = GET_RAND();
  ZobristCastling[0] = 0;
  ZobristCastling[1] = GET_RAND();
  ZobristCastling[2] = GET_RAND();
  ZobristCastling[4] = GET_RAND();
  ZobristCastling[8] = GET_RAND();
  // Each combination is the XOR of its single-right keys: entry 5 is key 1 ^ key 4. Single-bit
  // entries keep their value.
  for (int i = 1; i < 16; i++) {
    uint64 k = 0;
    for (int b = 1; b < 16; b <<= 1)
      if (i & b) k ^= ZobristCastling[b];
    ZobristCastling[i] = k;
  }
  for (int p = 0; p < 16; p++)
    for (int s = 0; s < 64; s++) ZOBRIST[p][s] = GET_RAND();
  for (int f = 0; f < 8; f++) ZobristEP[f] = GET_RAND();
  ZobristEvalSeed = GET_RAND();
}
