// The UCI command loop: the dispatcher of the lines of standard input and options.
#pragma once
#include "position.h"
#include "uci/options.h"

constexpr int INPUT_BUFFER_SIZE = 65536;

extern typePOS ROOT_POSIZIONE0;

// Takes the next line of standard input (from its reader thread) and
// dispatches it; false at the end of input when no search waits for `stop`
// (the program then ends as on `quit`).
bool Input(typePOS* POSITION);
void ParseInput(typePOS* POSITION, char* I);
// The reply to `uci`.
void SendUciInfo();
