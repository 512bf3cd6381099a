// The engine's side of the tablebases: start-up, option actions and the
// answer of a root position from the total bases.
#pragma once
#include "position.h"

void total_iniz();
// The buttons: read the directory set again (a line says when none is set).
void RegisterTarnoTotalBases();
void LoadTarnoTripleBases();
// What setting a directory option does: the bases of the new directory
// replace those registered or loaded before; an empty one unregisters them all.
// The option's folder may be the bases' root or the folder holding it
// (TarnoTotalBase/, TarnoTripleBase/). Size folders that do not exist are not
// reported; a directory without a base is named in one info string line.
void TotalBaseDirectoryChanged();
void TripleBaseDirectoryChanged();
// TarnoTotalBaseCacheSize: resizes the total-base block cache.
void TotalBaseCacheOption(uint64 mb);

// Chooses a move by the tables alone: *am the move, *v its value. False when
// the position (or a position the choice needs) is not answered by the bases,
// or has castling rights or an en-passant square.
bool Tarno_mossa(typePOS* POSITION, uint32* am, int* v);
// At the root: when the position is in a registered base, leaves the move in
// *best and its score (centipawns, the side to move's view) in *score and
// returns true; the caller reports it and sends the bestmove line.
// A root that Syzygy decides (SyzygyDecidesRoot) is left to the search.
bool TarnoFare(typePOS* POSITION, uint32* best, int* score);
