// Static evaluation of the position reached by a move.
#pragma once
#include "hash/pawn_hash.h"
#include "position.h"

// Writes Value, PositionalValue, lazy, exact, flags and the attack maps into the
// current ply record. min/max: the window of the side that made `move`.
void Eval(typePOS* POSITION, int min, int max, uint32 move);

// The eval hash: 32768 words of key bits and a 16-bit value.
constexpr int EVAL_HASH_SIZE = 32768;
extern uint64 EvalHash[EVAL_HASH_SIZE];
void EvalHashClear();
void EvalHashStore(uint64 key, int value);
// True (and *value set) when the entry for `key` holds its value.
bool EvalHashProbe(uint64 key, int* value);

void ResetPositionalGain();
extern sint16 MAX_POSITIONAL_GAIN[4][16][4096];

// The evaluation's random term: one generator per thread.
struct typeRand {
  uint64 RandKey;
  uint8 pad[56];
};
extern typeRand Rand[4];
void InitRandom32(uint64 x);
uint32 Random32(int cpu);

// Material of a configuration outside the material table, by plain sums.
struct typeMaterialSum {
  int value, flags, token;
};
typeMaterialSum MaterialValue(const typePOS* POSITION);

// The packed parts of a full evaluation (opening * 65536 + endgame, White's view).
struct typeEvalTerms {
  sint32 pieceSquare, pawns, pieces, kingSafety, passedPawns;
};
// The evaluation of the current position with the widest window, printed as
// "info string" lines with its main parts.
void EvalReport(typePOS* POSITION);
