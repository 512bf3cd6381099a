// Static evaluation of the position reached by a move.
#pragma once
#include "hash/pawn_hash.h"
#include "position.h"
#include "base/settings.h"
#include "hash/thread_tables.h"

// Writes Value, PositionalValue, lazy, exact, flags and the attack maps into the
// current ply record. min/max: the window of the side that made `move`.
void Eval(typePOS* POSITION, int min, int max, uint32 move);

void ResetPositionalGain();
// The largest positional gain seen per piece and move is kept per thread
// (ThreadTables::positional_gain).

// The evaluation's random term: one generator per thread.
struct alignas(64) typeRand {
  uint64 RandKey;
};
extern typeRand Rand[MAX_CPUS];
// Its settings are SETTINGS.random_count and SETTINGS.random_bits.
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
