// The engine's tables and settings in their start-up order.
#pragma once

// Threads and locks, the pawn hash (2 MB), the transposition table (32 MB),
// history, capture values, board tables and keys, the evaluation's random
// generator, pawn tables, the material table from the default piece values and
// the piece-square tables. Called once, before any position is set up.
void InitEngineTables();
