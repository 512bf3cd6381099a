#include "pawn_eval.h"

// The shelter tables arrive with the evaluation.
void InitPawns() {}
