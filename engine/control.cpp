/*
 * Holds the shared search flags and node counter, and HaltSearch raises STOP.
 */
#include "control.h"

volatile bool STOP = false;
volatile bool JUMP_IS_SET = false;
uint64 NODE_CHECK = 0;

void InitSearch(typePOS* POSITION, char* I) {}
void CheckDone(typePOS* POSITION, int d) {}
void HaltSearch(int tr) { STOP = true; }
void ponderhit() {}
