// The search driver: one `go` from set-up to `bestmove`.
#pragma once
#include "position.h"

void Search(typePOS* POSITION);
