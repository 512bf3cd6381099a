// Zobrist keys from a fixed pseudo-random sequence: every run of either program
// draws the same keys.
#pragma once
#include "bits.h"

extern uint64 ZOBRIST[16][64];
extern uint64 ZobristCastling[16];
extern uint64 ZobristEP[8];
extern uint64 ZobristWTM;
extern uint64 randkey;
// The draw that follows the en-passant keys; the engine seeds its evaluation
// randomiser with it (the generator has no use for it).
extern uint64 ZobristEvalSeed;

// Constant mixed into every pawn-hash key.
constexpr uint64 PAWN_HASH_SEED = 0x74d3c012a8bf965eULL;

uint16 RAND16();
uint64 GET_RAND();
// Draws all keys; called once, at the end of InitArrays().
void InitZobrist();
