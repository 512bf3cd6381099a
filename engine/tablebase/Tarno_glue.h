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
// At the root: when the position is in a registered base, prints the info
// line, leaves the move in *best and returns true (the search must not run;
// the caller sends the bestmove line when a ponder or infinite search may).
// A root that Syzygy decides (SyzygyDecidesRoot) is left to the search.
bool TarnoFare(typePOS* POSITION, uint32* best);
