// Pawn endings: kings and pawns only, with the king-and-pawn bitbases.
#pragma once
#include "hash/pawn_hash.h"
#include "position.h"

// King and pawn against king, seen from the side with the pawn as if it were
// White: bit (s mod 8) of byte K * 384 + D * 6 + (s / 8 - 1) is 1 when that side
// wins (K its king, D the defending king, s the pawn). OrselWTM: the side with
// the pawn to move; OrselBTM: the defender to move.
constexpr int ORSEL_SIZE = 24576;
extern uint8 OrselWTM[ORSEL_SIZE], OrselBTM[ORSEL_SIZE];

inline int OrselByte(int K, int D, int s) { return K * 384 + D * 6 + (s / 8 - 1); }
inline bool OrselWin(const uint8* table, int K, int D, int s) { return (table[OrselByte(K, D, s)] >> (s & 7)) & 1; }

// Solves king and pawn against king by retrograde analysis into the two tables.
void InitKingPawnBitbases();

// Evaluates a kings-and-pawns position (Us = the side to move); writes Value,
// PositionalValue, lazy and the attack maps and stores the eval-hash entry.
// `detail`, when given, receives the race gain and the final value (White's view).
struct typeKingPawnDetail {
  int base, race, WhiteLeader, BlackLeader, final;
};
template <Color Us>
void KingPawn(typePOS* POSITION, int matval, int TOKEN, typePawnEval* PAWN_INFO, typeKingPawnDetail* detail = nullptr);
inline void KingPawnWhite(typePOS* p, int matval, int TOKEN, typePawnEval* info) { KingPawn<WHITE>(p, matval, TOKEN, info); }
inline void KingPawnBlack(typePOS* p, int matval, int TOKEN, typePawnEval* info) { KingPawn<BLACK>(p, matval, TOKEN, info); }
