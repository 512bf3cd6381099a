// The UCI command loop: line reader, dispatcher and options.
#pragma once
#include "position.h"

constexpr int INPUT_BUFFER_SIZE = 65536;

extern typePOS ROOT_POSIZIONE0;
extern char STRING1[];
// Standard input has reached its end.
extern bool INPUT_ENDED;

// True when a line can be read from standard input without blocking.
bool TryInput();
// Reads one line from standard input and dispatches it; end of input ends the
// program as `quit` does.
void Input(typePOS* POSITION);
void ParseInput(typePOS* POSITION, char* I);
// Applies one `setoption name` text (what follows "setoption name ").
void SetOption(typePOS* POSITION, char* N);
// The reply to `uci`.
void SendUciInfo();
