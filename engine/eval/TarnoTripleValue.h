// The triple-base probe of the evaluation.
#pragma once
#include "position.h"

// Looks the position up in the loaded triple bases: true with *v = win (> 0),
// draw (0) or loss (< 0) from the side to move's view, false when unknown.
bool TRIPLE_VALUE(typePOS* POSITION, int* v);
