// The position record and its per-ply records, shared by the engine, the
// tablebase probe and the generator.
#pragma once
#include <cstddef>

#include "arrays.h"

// Move word: to-square bits 0-5, from-square bits 6-11, special code bits 12-14.
enum : uint32 {
  FlagCastling = 1 << 12,
  FlagEP = 3 << 12,
  FlagPromN = 4 << 12,
  FlagPromB = 5 << 12,
  FlagPromR = 6 << 12,
  FlagPromQ = 7 << 12,
  FlagMask = 7 << 12,
  FlagCheck = 1 << 15,
};
static inline int TO(uint32 m) { return m & 63; }
static inline int FROM(uint32 m) { return (m >> 6) & 63; }
static inline uint32 SPECIAL(uint32 m) { return m & FlagMask; }
static inline bool IsPromotion(uint32 m) { return (m & 0x4000) != 0; }
static inline bool IsEP(uint32 m) { return SPECIAL(m) == FlagEP; }
static inline bool IsCastling(uint32 m) { return SPECIAL(m) == FlagCastling; }
static inline uint32 MakeMoveWord(int from, int to, uint32 special = 0) {
  return (uint32)to | ((uint32)from << 6) | special;
}

// Castling-right bits of `oo`.
enum { WhiteOO = 1, WhiteOOO = 2, BlackOO = 4, BlackOOO = 8 };

constexpr int MAX_STACK = 1024;

struct typeDYNAMIC {
  // From HASH through cp: copied forward by every move.
  uint64 HASH;
  uint64 PAWN_HASH;
  uint32 material;
  uint32 STATIC;
  uint32 _7;
  uint8 oo, reversible, ep, cp;
  // From HASH through bXray: copied forward by a null move.
  uint64 wAtt, bAtt;
  uint64 wXray, bXray;
  sint32 Value;
  sint32 PositionalValue;
  uint16 _5, _6;
  uint16 killer1, killer2;
  uint16 move;
  uint8 _0, _3;
  uint8 exact, lazy;
  uint8 SAVED_FLAGS, flags;
  uint64 wKcheck, bKcheck;
  uint64 _1, _2, _8;
};

// The engine keeps the parallel-search links of a record (its lock, parent,
// children and split point) in a record of its own; the library and the
// generator only carry the pointer.
struct typeSplitLinks;

struct typePOS {
  uint8 sq[64];
  uint64 bitboard[16];
  uint64 OccupiedBW, OccupiedL90, OccupiedL45, OccupiedR45;
  uint8 XRAYw[64], XRAYb[64];
  uint8 wtm, wKsq, bKsq, height;
  typeDYNAMIC* DYN;
  typeDYNAMIC* DYN_ROOT;
  uint64 STACK[MAX_STACK];
  uint64 StackHeight;
  // Half-moves of the game before the record DYN_ROOT (0: White's first move),
  // so that the full-move number of the current record can be told.
  sint64 RootGamePly;
  // The search thread that owns the record (it indexes the per-thread tables),
  // and the nodes and tablebase hits of its searches on this record.
  uint64 cpu;
  uint64 nodes;
  uint64 tbhits;
  // Request to abandon the search on this record (set by the time control or,
  // in a parallel search, by another thread).
  uint8 stop;
  // The greatest height of a node searched on this record since the search
  // began (the engine's node searches keep it; the reports read it from
  // other threads).
  uint8 seldepth;
  typeSplitLinks* smp;
};

// Other threads read the counters and write the stop request while the owner
// searches, so these fields are read and written whole (relaxed atomics).
static inline bool Stopped(const typePOS* p) { return __atomic_load_n(&p->stop, __ATOMIC_RELAXED) != 0; }
static inline void SetStop(typePOS* p, bool s) { __atomic_store_n(&p->stop, (uint8)s, __ATOMIC_RELAXED); }
static inline void AddNodes(typePOS* p, sint64 n) { __atomic_store_n(&p->nodes, p->nodes + n, __ATOMIC_RELAXED); }
static inline void AddTbHits(typePOS* p, sint64 n) { __atomic_store_n(&p->tbhits, p->tbhits + n, __ATOMIC_RELAXED); }
static inline uint64 ReadNodes(const typePOS* p) { return __atomic_load_n(&p->nodes, __ATOMIC_RELAXED); }
static inline uint64 ReadTbHits(const typePOS* p) { return __atomic_load_n(&p->tbhits, __ATOMIC_RELAXED); }
static inline int ReadSelDepth(const typePOS* p) { return __atomic_load_n(&p->seldepth, __ATOMIC_RELAXED); }
static inline void SetSelDepth(typePOS* p, int h) { __atomic_store_n(&p->seldepth, (uint8)h, __ATOMIC_RELAXED); }
// Raises the record's greatest height to its current one.
static inline void NoteHeight(typePOS* p) {
  if (p->height > p->seldepth) SetSelDepth(p, p->height);
}

// The byte copied forward by a move: HASH .. cp; by a null move: HASH .. bXray.
constexpr unsigned DYN_MOVE_COPY = offsetof(typeDYNAMIC, wAtt);
constexpr unsigned DYN_NULL_COPY = offsetof(typeDYNAMIC, Value);

// Piece bitboards by name (white codes; black = white + 8).
#define wBitboardK (POSITION->bitboard[wEnumK])
#define wBitboardQ (POSITION->bitboard[wEnumQ])
#define wBitboardR (POSITION->bitboard[wEnumR])
#define wBitboardBL (POSITION->bitboard[wEnumBL])
#define wBitboardBD (POSITION->bitboard[wEnumBD])
#define wBitboardB (POSITION->bitboard[wEnumBL] | POSITION->bitboard[wEnumBD])
#define wBitboardN (POSITION->bitboard[wEnumN])
#define wBitboardP (POSITION->bitboard[wEnumP])
#define wBitboardOcc (POSITION->bitboard[wEnumOcc])
#define bBitboardK (POSITION->bitboard[bEnumK])
#define bBitboardQ (POSITION->bitboard[bEnumQ])
#define bBitboardR (POSITION->bitboard[bEnumR])
#define bBitboardBL (POSITION->bitboard[bEnumBL])
#define bBitboardBD (POSITION->bitboard[bEnumBD])
#define bBitboardB (POSITION->bitboard[bEnumBL] | POSITION->bitboard[bEnumBD])
#define bBitboardN (POSITION->bitboard[bEnumN])
#define bBitboardP (POSITION->bitboard[bEnumP])
#define bBitboardOcc (POSITION->bitboard[bEnumOcc])

static inline uint64 AttB(const typePOS* p, int sq) { return BishopAttacks(sq, p->OccupiedL45, p->OccupiedR45); }
static inline uint64 AttR(const typePOS* p, int sq) { return RookAttacks(sq, p->OccupiedBW, p->OccupiedL90); }
static inline uint64 AttQ(const typePOS* p, int sq) { return AttB(p, sq) | AttR(p, sq); }

// Bishops of either square colour of a side.
template <Color Us> static inline uint64 Bishops(const typePOS* p) {
  return p->bitboard[Side<Us>::BL] | p->bitboard[Side<Us>::BD];
}

// Occupancy updates of all four occupancy words.
static inline void OccupancySet(typePOS* p, int s) {
  p->OccupiedBW |= SqSet[s];
  p->OccupiedL90 |= SetL90[s];
  p->OccupiedL45 |= SetL45[s];
  p->OccupiedR45 |= SetR45[s];
}
static inline void OccupancyClear(typePOS* p, int s) {
  p->OccupiedBW &= SqClear[s];
  p->OccupiedL90 &= ClearL90[s];
  p->OccupiedL45 &= ClearL45[s];
  p->OccupiedR45 &= ClearR45[s];
}
