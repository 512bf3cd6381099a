// Make and Undo: apply and take back a move incrementally.
#pragma once
#include "position.h"

// Material increments per piece code: (weight << 8) | phase.
extern const uint32 MATERIAL_VALUE[16];
extern const uint8 CastleTable[64];
extern const uint64 WhiteEP[8], BlackEP[8];
extern const uint8 PromW[8], PromB[8];

template <Color Us> void MakeT(typePOS* POSITION, uint32 move);
template <Color Us> void UndoT(typePOS* POSITION, uint32 move);

inline void MakeWhite(typePOS* p, uint32 m) { MakeT<WHITE>(p, m); }
inline void MakeBlack(typePOS* p, uint32 m) { MakeT<BLACK>(p, m); }
inline void UndoWhite(typePOS* p, uint32 m) { UndoT<WHITE>(p, m); }
inline void UndoBlack(typePOS* p, uint32 m) { UndoT<BLACK>(p, m); }

// Plays a move outside the search: the call is not counted as a searched node.
void Make(typePOS* POSITION, uint32 move);
// Takes back the last move (the side that made it is the one not to move).
void Undo(typePOS* POSITION, uint32 move);

void MakeNull(typePOS* POSITION);
void UndoNull(typePOS* POSITION);
