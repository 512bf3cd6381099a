// Search reports: principal-variation lines, the statistics line and bestmove.
#pragma once
#include "position.h"
#include "smp/SMP.h"

struct typeMPV {
  uint32 move;
  int Value;
};
extern typeMPV MPV[256];

// The score text: "mate N" beyond +-28976, else "cp N".
char* cp_mate(int Value, char* out);
// The moves to the mate that a score announces for the side to move (the N
// of "mate N"), or 0 when it announces none.
int MatingMoves(int Value);
// The principal variations; x = microseconds since the search start.
void Information(typePOS* POSITION, sint64 x, int ALPHA, int Value, int BETA);
// The periodic statistics line.
void Info(sint64 x);
void OutputBestMove(typePOS* POSITION);
// The bestmove line (with its newline) written into `line`, which is returned.
constexpr int BESTMOVE_TEXT_SIZE = 48;
char* BestMoveText(typePOS* POSITION, char* line);
