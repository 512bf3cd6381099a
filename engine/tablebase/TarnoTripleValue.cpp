#include "tablebase/TarnoTripleValue.h"

// No triple bases are read yet: every position is unknown.
bool TRIPLE_VALUE(typePOS* POSITION, int* v) { return false; }
