// Search reports: principal-variation lines, the statistics line and bestmove.
#pragma once
#include "position.h"
#include "search/search_control.h"
#include "smp/SMP.h"

// The score text: "mate N" beyond +-28976 (up to +-30000), else "cp N".
char* cp_mate(int Value, char* out);
// The moves to the mate that a score announces for the side to move (the N
// of "mate N"), or 0 when it announces none.
int MatingMoves(int Value);
// The principal variations; x = microseconds since the search start.
void Information(typePOS* POSITION, sint64 x, int ALPHA, int Value, int BETA);
// The report after the search: the last line shown again for its move, with
// its bound, and fresh counts (nothing when they are the same); without one,
// the root's score.
void FinalReport(typePOS* POSITION, sint64 x);
// The line of a root answered from the total bases: depth 1, one hit, the move.
void TableAnswer(typePOS* POSITION, sint64 x, uint32 move, int score);
// The periodic statistics line.
void Info(sint64 x);
void OutputBestMove(typePOS* POSITION);
// The bestmove line (with its newline) written into `line`, which is returned.
constexpr int BESTMOVE_TEXT_SIZE = 48;
char* BestMoveText(typePOS* POSITION, char* line);
// Forgets the reports of the search before and the height reached (Search).
void ResetReports(typePOS* POSITION);
