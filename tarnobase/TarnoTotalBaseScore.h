// Probing total bases with an engine position.
#pragma once
#include "position.h"

// Each program plays moves with its own Make and Undo; it installs them here
// before the first probe of a position with an en-passant square.
extern void (*TarnoMake)(typePOS* POSITION, uint32 move);
extern void (*TarnoUndo)(typePOS* POSITION, uint32 move);

// Value byte of the position (side to move's view: 1 win, 2 draw, 3 + n loss
// in n) from the registered bases, ignoring en passant; false when no base
// covers it or the byte is 0 (*Value is then 0). At most four men besides the kings.
bool TotalBaseScore(typePOS* POSITION, int* Value);
// The same, with the en-passant captures of the position weighed in.
bool TarnoTotalBaseScore(typePOS* POSITION, int* Value);
// Start-up of the total-base registry and a 1 MB block cache.
void TotalBaseInit();
