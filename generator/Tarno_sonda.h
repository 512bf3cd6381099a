// tarnogen --probe: the values the loaded bases give to positions written as FEN.
#pragma once
#include <string>
#include <vector>

#include "position.h"

// Sets the position up from a FEN (placement, side to move, castling rights and
// en-passant square; the move counters may be left out). POSITION->DYN must
// point at a per-ply record. False with the reason when the FEN is not a legal
// position.
bool leggi_fen(const char* fen, typePOS* POSITION, std::string* motivo);

// The triple-base value of the position with the generator's own moves (+1 the
// side to move wins, 0 draw, -1 loss); false when no loaded base answers it.
bool triple_valore(typePOS* POSITION, int* v);

// The line printed for one FEN (without the newline); false when the FEN
// cannot be read (the line then gives the reason).
bool riga_sonda(const char* fen, std::string* riga);

// Runs --probe with the arguments after the program name: loading options,
// then one FEN per argument. Returns the exit status.
int tarnogen_sonda(int n, char** A);
