// Setting a position up from FEN or the start position, and writing it back.
#pragma once
#include "position.h"

extern bool BOARD_IS_OK;
extern bool NEW_GAME;

// Plies of game moves a `position` command may carry; the rest of the
// 1024-record stack stays free for the search.
constexpr int MAX_GAME_PLIES = MAX_STACK - 300;
// Longest text EmitFen can write, with its terminator.
constexpr int FEN_TEXT_SIZE = 128;
// Largest full-move number a FEN is read with.
constexpr long MAX_FULL_MOVE = 1000000000L;

// Half-moves of the game before the current record.
inline sint64 GamePly(const typePOS* P) { return P->RootGamePly + (P->DYN - P->DYN_ROOT); }

void InitPosition(typePOS* POSITION, char* I);
char* ReadFEN(typePOS* POSITION, char* I);
char* EmitFen(typePOS* POSITION, char* ARR);
void InitBitboards(typePOS* POSITION);
void NewGame(typePOS* POSITION, bool full);
// The move word of a UCI move text in the current position (no legality test),
// or 0 when the text is not a move at all.
uint32 ParseMoveText(const typePOS* POSITION, const char* word);
