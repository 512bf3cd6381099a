// The triple-base builder: win/draw/loss files for one to three men besides
// the kings, derived from the total bases.
#pragma once
#include <vector>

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

// The value codes 1, 2, 3 ordered into states by descending count C[code]
// (ties: draw, win, loss): w[s] receives the code of state s.
void triple_ordine(const sint32 C[4], uint8 w[4]);
// The file of a base of n positions whose codes (1 to 3) stand two bits each
// in tabella (position i in bits 2 (i mod 4) of byte i / 4), with the states
// w and blocks of the given size. At least two codes occur.
std::vector<uint8> triple_codifica(const uint8* tabella, uint64 n, const uint8 w[4], int blocco);
