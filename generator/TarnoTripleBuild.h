// The triple-base builder: win/draw/loss files for one to three men besides
// the kings, derived from the total bases.
#pragma once
#include "TarnoTripleBase.h"
#include "position.h"

// Builds the triple base II (short form QRr or file form Kwqwrbr) after making
// sure that every base its probe reaches by a capture or a promotion is
// loaded, building missing ones first when B is set. False when the base was
// not built (a dependency or a total base is missing, or a file failed).
bool triple_disposto(const char* II, uint8 B);
// Builds, writes and loads one base of the pieces PEZZO1..3 (codes, 0 for
// none) named inome_file in that order. False when nothing was written.
bool TripleBaseMake(typePOS* POSITION, int PEZZO1, int PEZZO2, int PEZZO3, const char* inome_file);
// The name C with the case of every letter swapped, into SIM.
void simmetria(const char* C, char* SIM);
