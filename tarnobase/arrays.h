// Precomputed bitboard tables, built once by InitArrays() and read-only afterwards.
#pragma once
#include "board.h"

extern uint8 Left90[64], Left45[64], Right45[64];
extern const uint64 RankArray[8], FileArray[8];

extern uint64 SqSet[64], SqClear[64];
extern uint64 SetL90[64], SetL45[64], SetR45[64];
extern uint64 ClearL90[64], ClearL45[64], ClearR45[64];
extern int LineShift[4][64];
extern uint64 LineMask[4][64][64];
extern uint64 AttN[64], AttK[64], AttPw[64], AttPb[64];
extern uint64 ORTHO[64], DIAG[64], ORTHO_DIAG[64], NON_ORTHO[64], NON_DIAG[64];
extern uint64 NORTHWEST[64], NORTHEAST[64], SOUTHWEST[64], SOUTHEAST[64];
extern uint64 INTERPOSE[64][64], EVADE[64][64];
extern sint8 LINE[64][64];
extern uint64 InFrontW[8], InFrontB[8], NotInFrontW[8], NotInFrontB[8];
extern uint64 IsolatedFiles[8], FilesLeft[8], FilesRight[8];
extern uint64 OpenFileW[64], OpenFileB[64], DOUBLED[64];
extern uint64 PassedPawnW[64], PassedPawnB[64];
extern uint64 ProtectedPawnW[64], ProtectedPawnB[64];
extern uint64 IsolatedPawnW[64], IsolatedPawnB[64];
extern uint64 ConnectedPawns[64];
extern uint64 LEFT1[64], RIGHT1[64], LEFT2[64], RIGHT2[64], ADJACENT[64];
extern uint64 LONG_DIAG[64];
extern uint64 QuadrantWKbtm[64], QuadrantWKwtm[64], QuadrantBKwtm[64], QuadrantBKbtm[64];
extern uint64 ShepherdWK[64], ShepherdBK[64];

// Builds every computed table above, then the Zobrist keys. Called once per run.
void InitArrays();

// Line directions of the sliding-attack lookup.
enum { DIR_L45 = 0, DIR_R45 = 1, DIR_RANK = 2, DIR_FILE = 3 };

// Attacks along one line. LineShift is 64 for the two corners whose diagonal
// holds a single square; their LineMask entries are all empty, so masking the
// shift count keeps the shift defined without changing the result.
static inline uint64 LineAttack(int dir, int sq, uint64 occ) {
  return LineMask[dir][sq][(occ >> (LineShift[dir][sq] & 63)) & 63];
}
static inline uint64 BishopAttacks(int sq, uint64 occL45, uint64 occR45) {
  return LineAttack(DIR_L45, sq, occL45) | LineAttack(DIR_R45, sq, occR45);
}
static inline uint64 RookAttacks(int sq, uint64 occBW, uint64 occL90) {
  return LineAttack(DIR_RANK, sq, occBW) | LineAttack(DIR_FILE, sq, occL90);
}
