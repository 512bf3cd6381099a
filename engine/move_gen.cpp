#include "move_gen.h"

// Capture ordering values arrive with the move generators.
void InitCaptureValues() {}
