// The search driver: one `go` from set-up to `bestmove`.
#pragma once
#include "position.h"

// True while a finished infinite or ponder search waits for `stop` (or
// `ponderhit`); clearing it ends the wait.
extern bool SEARCH_WAITING;

void Search(typePOS* POSITION);
