#include "static.h"

sint32 PieceSquareValue[16][64];

// The positional values arrive with the evaluation; until then every entry is 0.
void InitStatic() {}
