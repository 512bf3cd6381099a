// The bitboard tables of the evaluation seen from one colour, so that a term
// is written once for both sides.
#pragma once
#include "arrays.h"

// Squares in front of s on its file.
template <Color Us> inline uint64 OpenFile(int s) { return Us == WHITE ? OpenFileW[s] : OpenFileB[s]; }
// Own file and both neighbours, in front of s.
template <Color Us> inline uint64 PassedPawnMask(int s) { return Us == WHITE ? PassedPawnW[s] : PassedPawnB[s]; }
// Neighbouring files, not in front of s.
template <Color Us> inline uint64 ProtectedPawnMask(int s) {
  return Us == WHITE ? ProtectedPawnW[s] : ProtectedPawnB[s];
}
// Squares from which a pawn of colour Us attacks s.
template <Color Us> inline uint64 PawnAttackers(int s) { return Us == WHITE ? AttPw[s] : AttPb[s]; }
// The two squares diagonally in front of s (as seen by Us).
template <Color Us> inline uint64 DiagonalFront(int s) { return Us == WHITE ? AttPb[s] : AttPw[s]; }
// Ranks in front of (behind) rank r, as seen by Us.
template <Color Us> inline uint64 InFront(int r) { return Us == WHITE ? InFrontW[r] : InFrontB[r]; }
template <Color Us> inline uint64 Behind(int r) { return Us == WHITE ? InFrontB[r] : InFrontW[r]; }
// All squares attacked by the pawns of colour Us in `pawns`.
template <Color Us> inline uint64 PawnAttacks(uint64 pawns) {
  const uint64 l = pawns & ~FileArray[0], r = pawns & ~FileArray[7];
  return Us == WHITE ? (l << 7) | (r << 9) : (l >> 9) | (r >> 7);
}
// Rank index of a square counted from the own side.
template <Color Us> inline int RelRank(int s) { return Us == WHITE ? RANK_OF(s) : 7 - RANK_OF(s); }
// Rank r (0 = own back rank) as a bitboard.
template <Color Us> inline uint64 RelRankBB(int r) { return RankArray[Us == WHITE ? r : 7 - r]; }

// The board turned between rank 1 and rank 8.
inline uint64 FlipRanks(uint64 b) { return __builtin_bswap64(b); }
// Iteration in the order a side sees its own board: ascending squares for
// White, the mirrored order (rank 8 first, files a to h) for Black.
template <Color Us> inline int FirstSquare(uint64 b) { return Us == WHITE ? BSF(b) : BSF(FlipRanks(b)) ^ 56; }
// The square of b nearest to the own back rank, and the one farthest from it.
template <Color Us> inline int Rearmost(uint64 b) { return Us == WHITE ? BSF(b) : BSR(b); }
template <Color Us> inline int Foremost(uint64 b) { return Us == WHITE ? BSR(b) : BSF(b); }
