/*
 * Plays and takes back moves on a position that keeps the same facts several ways: the square
 * array, bitboards, occupancy boards, and incrementally updated keys and sums. MakeT pushes a copy
 * of the current DYN record and updates the copy, so UndoT reverses only the board itself and then
 * drops the record. Undo calls must mirror the makes in reverse order, with the same move word.
 * Null moves push a record and pass the turn without touching the board.
 */
#include "board/make_move.h"

#include <cstring>

#include "search/search_control.h"
#include "smp/SMP.h"
#include "search/stop_check.h"
#include "eval/static.h"
#include "zobrist_keys.h"

// The weights are digits of a mixed-radix number, so a sum names one exact balance while each side
// has at most one queen, two rooks, one bishop per square colour, two knights and eight pawns.
// White's rook weighs 4 because the queens use 0 to 3 (1 + 2), and Black's 12 because two white
// rooks then reach 11.
const uint32 MATERIAL_VALUE[16] = {0,     1327104, 147457, 0, 9217,  18433, 1027, 262,
                                   0, 11943936, 442369, 0, 36865, 73729, 3075, 518};

// A mask for each square, ANDed into the rights when a move starts or ends there. e1 holds 12,
// which drops both white rights (1 and 2); h8 holds 11, which drops 4 even when the rook is
// captured there.
const uint8 CastleTable[64] = {
    13, 15, 15, 15, 12, 15, 15, 14, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 7,  15, 15, 15, 3,  15, 15, 11};

#define EP_PAIR(f, r) ((f > 0 ? 1ULL << (8 * r + f - 1) : 0) | (f < 7 ? 1ULL << (8 * r + f + 1) : 0))
// Squares beside a pawn that has just made a double step on this file: for e4 (file 4) bits 27 and
// 29, d4 and f4.
const uint64 WhiteEP[8] = {EP_PAIR(0, 3), EP_PAIR(1, 3), EP_PAIR(2, 3), EP_PAIR(3, 3),
                           EP_PAIR(4, 3), EP_PAIR(5, 3), EP_PAIR(6, 3), EP_PAIR(7, 3)};
const uint64 BlackEP[8] = {EP_PAIR(0, 4), EP_PAIR(1, 4), EP_PAIR(2, 4), EP_PAIR(3, 4),
                           EP_PAIR(4, 4), EP_PAIR(5, 4), EP_PAIR(6, 4), EP_PAIR(7, 4)};
#undef EP_PAIR

// Indexed by the move's special code, 4 to 7. Bishops are listed as light-squared, and MakeT
// switches the code on dark squares.
const uint8 PromW[8] = {0, 0, 0, 0, 2, 4, 6, 7};
const uint8 PromB[8] = {0, 0, 0, 0, 10, 12, 14, 15};

namespace {

inline void Lift(typePOS* P, int s, int piece, int occ) {
  P->sq[s] = 0;
  P->bitboard[occ] &= SqClear[s];
  P->bitboard[piece] &= SqClear[s];
}
inline void Drop(typePOS* P, int s, int piece, int occ) {
  P->sq[s] = (uint8)piece;
  P->bitboard[occ] |= SqSet[s];
  P->bitboard[piece] |= SqSet[s];
}

// Rook squares of a castling move, by the king's destination (g- or c-file).
template <Color Us> struct CastleRook {
  static constexpr int kingShort = Side<Us>::rel(G1), kingLong = Side<Us>::rel(C1);
  static int from(int kingTo) { return kingTo == kingShort ? Side<Us>::rel(H1) : Side<Us>::rel(A1); }
  static int to(int kingTo) { return kingTo == kingShort ? Side<Us>::rel(F1) : Side<Us>::rel(D1); }
};

}  // namespace

template <Color Us> void MakeT(typePOS* POSITION, uint32 move) {
  using S = Side<Us>;
  constexpr int Them = S::theirOff;
  AddNodes(POSITION, 1);
  if (POSITION->cpu == 0) {
    if (S::white) {
      CONTROL.node_check++;
      if ((CONTROL.node_check & NodeCheckMask()) == 0) CheckDone(POSITION, 0);
    }
  } else if ((ReadNodes(POSITION) & WORKER_NODE_CHECK_MASK) == 0) {
    velb_node_limit_pause(POSITION);
  }
  typeDYNAMIC* D = POSITION->DYN;
  // Only the leading bytes are copied; every field updated in place below has to lie within them.
  memcpy(D + 1, D, DYN_MOVE_COPY);
  POSITION->DYN = ++D;
  D->reversible++;
  D->move = (uint16)move;

  const int fr = FROM(move), to = TO(move);
  const uint8 oldOO = D->oo;
  D->oo = oldOO & CastleTable[to] & CastleTable[fr];
  if (D->oo != oldOO) {
    // Indexed by the rights lost: going from 15 to 12 gives 3. This matches a key built from
    // scratch only if the table's entries combine by XOR.
    D->HASH ^= ZobristCastling[oldOO ^ D->oo];
    D->PAWN_HASH ^= ZobristCastling[oldOO ^ D->oo];
  }
  if (D->ep) {
    D->HASH ^= ZobristEP[D->ep & 7];
    D->ep = 0;
  }

  const int piece = POSITION->sq[fr];
  Lift(POSITION, fr, piece, S::OCC);
  OccupancyClear(POSITION, fr);
  D->STATIC += PieceSquareValue[piece][to] - PieceSquareValue[piece][fr];
  const int cp = POSITION->sq[to];
  D->cp = (uint8)cp;
  D->HASH ^= ZOBRIST[piece][fr] ^ ZOBRIST[piece][to];
  if (piece == S::P || piece == S::K) D->PAWN_HASH ^= ZOBRIST[piece][fr] ^ ZOBRIST[piece][to];
  if (piece == S::K) (S::white ? POSITION->wKsq : POSITION->bKsq) = (uint8)to;
  POSITION->wtm ^= 1;
  POSITION->height++;
  D->HASH ^= ZobristWTM;

  if (cp) {
    // The target square stays occupied, so the occupancy boards need no change.
    POSITION->bitboard[Them] &= SqClear[to];
    POSITION->bitboard[cp] &= SqClear[to];
    D->material -= MATERIAL_VALUE[cp];
    D->STATIC -= PieceSquareValue[cp][to];
    D->HASH ^= ZOBRIST[cp][to];
    if (cp == Them + wEnumP) D->PAWN_HASH ^= ZOBRIST[cp][to];
    D->reversible = 0;
  } else {
    OccupancySet(POSITION, to);
    if (IsCastling(move)) {
      D->reversible = 0;
      const int rf = CastleRook<Us>::from(to), rt = CastleRook<Us>::to(to);
      Lift(POSITION, rf, S::R, S::OCC);
      OccupancyClear(POSITION, rf);
      Drop(POSITION, rt, S::R, S::OCC);
      OccupancySet(POSITION, rt);
      D->STATIC += PieceSquareValue[S::R][rt] - PieceSquareValue[S::R][rf];
      D->HASH ^= ZOBRIST[S::R][rf] ^ ZOBRIST[S::R][rt];
    }
  }
  Drop(POSITION, to, piece, S::OCC);

  if (piece == S::P) {
    D->reversible = 0;
    const uint32 sp = SPECIAL(move);
    if (sp == FlagEP) {
      // For exd6 White lands on 43 and the victim is on 35.
      const int z = to - S::push, victim = Them + wEnumP;
      Lift(POSITION, z, victim, Them);
      OccupancyClear(POSITION, z);
      D->material -= MATERIAL_VALUE[victim];
      D->STATIC -= PieceSquareValue[victim][z];
      D->HASH ^= ZOBRIST[victim][z];
      D->PAWN_HASH ^= ZOBRIST[victim][z];
    } else if (IsPromotion(move)) {
      int np = (S::white ? PromW : PromB)[sp >> 12];
      if (np == S::BL && (SqSet[to] & DARK)) np = S::BD;
      // A piece of this kind already on the board may push the count past its digit in
      // MATERIAL_VALUE, so the top bit marks the sum.
      if (POSITION->bitboard[np]) D->material |= 0x80000000;
      POSITION->bitboard[S::P] &= SqClear[to];
      POSITION->bitboard[np] |= SqSet[to];
      POSITION->sq[to] = (uint8)np;
      D->material += MATERIAL_VALUE[np] - MATERIAL_VALUE[S::P];
      D->STATIC += PieceSquareValue[np][to] - PieceSquareValue[S::P][to];
      D->HASH ^= ZOBRIST[S::P][to] ^ ZOBRIST[np][to];
      D->PAWN_HASH ^= ZOBRIST[S::P][to];
    } else if ((to ^ fr) == 16) {
      const int file = FILE_OF(to);
      // The square is recorded only if an enemy pawn stands beside the arrival square, so a double
      // step that offers no such capture leaves the key without an en passant term.
      if (POSITION->bitboard[Them + wEnumP] & (S::white ? WhiteEP : BlackEP)[file]) {
        D->ep = (uint8)(fr + S::push);
        D->HASH ^= ZobristEP[file];
      }
    }
  }
  POSITION->StackHeight++;
  POSITION->STACK[POSITION->StackHeight] = D->HASH;
}

template <Color Us> void UndoT(typePOS* POSITION, uint32 move) {
  using S = Side<Us>;
  constexpr int Them = S::theirOff;
  const int fr = FROM(move), to = TO(move);
  typeDYNAMIC* D = POSITION->DYN;
  POSITION->wtm ^= 1;
  POSITION->height--;
  int piece = POSITION->sq[to];
  if (IsPromotion(move)) {
    // The board holds the new piece, so it is turned back into a pawn before the common steps move
    // it home.
    POSITION->bitboard[piece] &= SqClear[to];
    POSITION->bitboard[S::P] |= SqSet[to];
    piece = S::P;
  }
  Lift(POSITION, to, piece, S::OCC);
  Drop(POSITION, fr, piece, S::OCC);
  OccupancySet(POSITION, fr);
  if (piece == S::K) (S::white ? POSITION->wKsq : POSITION->bKsq) = (uint8)fr;
  // Still the record MakeT pushed; it must be read before DYN steps back.
  const int cp = D->cp;
  if (cp) {
    Drop(POSITION, to, cp, Them);
  } else {
    OccupancyClear(POSITION, to);
    if (IsCastling(move)) {
      const int rf = CastleRook<Us>::from(to), rt = CastleRook<Us>::to(to);
      Lift(POSITION, rt, S::R, S::OCC);
      OccupancyClear(POSITION, rt);
      Drop(POSITION, rf, S::R, S::OCC);
      OccupancySet(POSITION, rf);
    } else if (IsEP(move)) {
      const int z = to - S::push;
      Drop(POSITION, z, Them + wEnumP, Them);
      OccupancySet(POSITION, z);
    }
  }
  POSITION->DYN--;
  POSITION->StackHeight--;
}

template void MakeT<WHITE>(typePOS*, uint32);
template void MakeT<BLACK>(typePOS*, uint32);
template void UndoT<WHITE>(typePOS*, uint32);
template void UndoT<BLACK>(typePOS*, uint32);

void Make(typePOS* POSITION, uint32 move) {
  // Cancels the node that MakeT adds. node_check is stepped back likewise, but not when its masked
  // bits are zero: from 0, MakeT would land on 0 again and run CheckDone.
  AddNodes(POSITION, -1);
  if (POSITION->wtm) {
    // Only thread 0's moves count towards the stop checks (see MakeT).
    if (POSITION->cpu == 0 && (CONTROL.node_check & NodeCheckMask())) CONTROL.node_check--;
    MakeWhite(POSITION, move);
  } else {
    MakeBlack(POSITION, move);
  }
}

void Undo(typePOS* POSITION, uint32 move) {
  if (POSITION->wtm)
    UndoBlack(POSITION, move);
  else
    UndoWhite(POSITION, move);
}

void MakeNull(typePOS* POSITION) {
  AddNodes(POSITION, 1);
  typeDYNAMIC* D = POSITION->DYN;
  D->SAVED_FLAGS = D->flags;
  memcpy(D + 1, D, DYN_NULL_COPY);
  typeDYNAMIC* N = ++POSITION->DYN;
  N->HASH ^= ZobristWTM;
  POSITION->wtm ^= 1;
  POSITION->height++;
  N->reversible++;
  if (N->ep) {
    N->HASH ^= ZobristEP[N->ep & 7];
    N->ep = 0;
  }
  // The parent's value seen from the other side, less 5: 30 becomes -35. No evaluation runs here.
  N->Value = -5 - D->Value;
  N->PositionalValue = D->PositionalValue;
  N->lazy = D->lazy;
  // The side that passed loses its null-move permission bits, so no two null
  // moves follow each other.
  N->flags = D->flags & ~3;
  N->move = 0;
  POSITION->StackHeight++;
  POSITION->STACK[POSITION->StackHeight] = N->HASH;
}

void UndoNull(typePOS* POSITION) {
  POSITION->DYN--;
  POSITION->StackHeight--;
  POSITION->height--;
  POSITION->wtm ^= 1;
  POSITION->DYN->flags = POSITION->DYN->SAVED_FLAGS;
}
