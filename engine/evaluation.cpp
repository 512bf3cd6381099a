#include "evaluation.h"

#include <cstring>

#include "mobility.h"

sint16 MAX_POSITIONAL_GAIN[4][16][4096];

// Until the full evaluation lands the position scores 0; the attack maps that
// the move generators and the set-up check need are filled all the same.
void Eval(typePOS* POSITION, int min, int max, uint32 move) {
  typeDYNAMIC* D = POSITION->DYN;
  Mobility(POSITION);
  D->Value = 0;
  D->PositionalValue = 0;
  D->lazy = 0;
  D->exact = 0;
  D->flags = 3;
}

void EvalHashClear() {}

void ResetPositionalGain() { memset(MAX_POSITIONAL_GAIN, 0, sizeof(MAX_POSITIONAL_GAIN)); }

void InitRandom32(uint64 x) {}
