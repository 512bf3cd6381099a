#include "search.h"

int PREVIOUS_DEPTH = 1000;
bool PREVIOUS_FAST = false;

// The search itself is not built yet: a `go` is accepted and answered by nothing.
void Search(typePOS* POSITION) {}
