// The `go` command: its words and the limits they set for the next search.
#pragma once
#include "position.h"
#include "time/go_limits.h"

// Reads the limits of a `go` command and hands the clock to a time manager.
void InitSearch(typePOS* POSITION, char* I);
