// The engine's side of the tablebases: start-up, option actions and the
// answer of a root position from the total bases.
#pragma once
#include "position.h"

void total_iniz();
void RegisterTarnoTotalBases();
void LoadTarnoTripleBases();
// TarnoTotalBaseCacheSize: resizes the total-base block cache.
void TotalBaseCacheOption(uint64 mb);

// Chooses a move by the tables alone: *am the move, *v its value. False when
// the position (or a position the choice needs) is not answered by the bases,
// or has castling rights or an en-passant square.
bool Tarno_mossa(typePOS* POSITION, uint32* am, int* v);
// At the root: when the position is in a registered base, leaves the move in
// *best and its score (centipawns, the side to move's view) in *score and
// returns true; the caller reports it and sends the bestmove line.
bool TarnoFare(typePOS* POSITION, uint32* best, int* score);
