// The material table: one precomputed entry per material configuration,
// rebuilt from the piece-value options.
#pragma once
#include "base/settings.h"
#include "bits.h"

struct typeMATERIAL {
  sint16 Value;  // material balance in centipawns, White's view
  uint8 token;   // multiplier of the final evaluation, in 128ths
  uint8 flags;   // null-move permission per side and ending code
};

// The piece values (centipawns) the table is built from are SETTINGS' scales.

constexpr int MATERIAL_TABLE_SIZE = 419904;
extern typeMATERIAL MATERIAL[MATERIAL_TABLE_SIZE];

// Flag bits.
enum : uint8 {
  FlagWhitePieces = 0x02,   // White may make a null move
  FlagBlackPieces = 0x01,
  FlagWhiteLoneMinor = 0x20,
  FlagBlackLoneMinor = 0x40,
  FlagBishopKnightMate = 0x80,
  FlagEndingMask = 0x1C,
};
// Ending codes in FlagEndingMask.
enum : uint8 {
  EndingQueens = 0x04,
  EndingRooks = 0x08,
  EndingSameBishops = 0x0C,
  EndingOppositeBishops = 0x10,
  EndingKnights = 0x14,
  EndingKnightBishop = 0x18,
  EndingSinglePawn = 0x1C,
};

// Index of a configuration (counts per side: queens, rooks, light bishops,
// dark bishops, knights, pawns) in the mixed-radix numbering of the table.
int MaterialIndex(int wQ, int bQ, int wR, int bR, int wBL, int wBD, int bBL, int bBD, int wN, int bN, int wP,
                  int bP);

void InitMaterialValue();
void CalculateMaterialValue(int c);
// The four phase values (phases 0, 8, 24, 32) as signed 16-bit lanes, phase 0
// in the highest lane.
uint64 ComputeValue(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1,
                    int bB2, int bR, int bQ);
int WhiteWeight(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
                int bR, int bQ);
int BlackWeight(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
                int bR, int bQ);
int InitTokens(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
               int bR, int bQ);
int InitFlags(int wP, int wN, int wB, int wBL, int wBD, int wR, int wQ, int bP, int bN, int bB, int bB1, int bB2,
              int bR, int bQ);
