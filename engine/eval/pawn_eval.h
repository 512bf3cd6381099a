// Pawn structure and king shelter: everything that depends only on the pawns,
// the two king squares and the castling rights.
#pragma once
#include "hash/pawn_hash.h"
#include "position.h"

// The shelter description for a king on one file.
struct typePAWNptr {
  uint64 EDGE, MIDDLE, CENTER;  // file masks
  uint8 ShelterEdge[8], ShelterMiddle[8], ShelterCenter[8];
  uint8 StormEdge[8], StormMiddle[8], StormCenter[8];
  uint8 ShelterDiag[8];
  uint8 ZERO, VALU_ZERO;
};
extern typePAWNptr PAWNptr[8];

// Squares whose blocked pawns hurt the bishops of their colour most.
extern const uint8 BlockedPawnValue[64];

// Fills PAWNptr and builds the king-and-pawn bitbases.
void InitPawns();
// Computes the record of the pawns and kings of POSITION into *RESULT and
// stores it in the pawn hash.
void PawnEval(typePOS* POSITION, typePawnEval* RESULT);
// Shelter danger of a king of colour Us standing on square kSq.
template <Color Us> uint32 KingDanger(const typePOS* POSITION, int kSq);
inline uint32 WhiteKingDanger(const typePOS* p, int wKs) { return KingDanger<WHITE>(p, wKs); }
inline uint32 BlackKingDanger(const typePOS* p, int bKs) { return KingDanger<BLACK>(p, bKs); }
