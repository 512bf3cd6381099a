// Steps shared by the node searches: entry tests, hash-bucket walks, colour
// dispatch of the generators, legality after Make, history and killer updates.
#pragma once
#include "eval/evaluation.h"
#include "moves/history.h"
#include "board/make_move.h"
#include "moves/move_gen.h"
#include "moves/move_list.h"
#include "moves/ok_move.h"
#include "moves/side_moves.h"
#include "position.h"
#include "moves/SEE.h"
#include "hash/Zobrist.h"

// Deepest ply a search line may reach. The game moves of a `position` command
// leave about 300 records of the 1024-record stacks; the line stops well below.
constexpr int MAX_HEIGHT = 240;

// Evaluation window that never takes the lazy exit.
constexpr int EVAL_MIN = -32767, EVAL_MAX = 32767;
// Mate bounds and the "nothing searched yet" mark.
constexpr int VALUE_MATE = 30000, NO_VALUE = -32750;
// Losing captures a PV quiescence node keeps aside.
constexpr int BAD_CAPS_LIMIT = 64;

// The child's hash bucket is asked for as soon as its key is known: the
// evaluation that follows every move hides most of the wait for the line,
// which another thread's store has often taken from this core's cache.
template <Color Us> inline void MakeMove(typePOS* p, uint32 m) {
  MakeT<Us>(p, m);
  __builtin_prefetch(HashBucket(p->DYN->HASH));
}
template <Color Us> inline void UndoMove(typePOS* p, uint32 m) { UndoT<Us>(p, m); }

// Material-table flag bit: the side still has a piece that permits a null move.
template <Color Us> constexpr uint8 PIECE_FLAG = Us == WHITE ? 2 : 1;
template <Color Us> inline bool HasPiece(const typeDYNAMIC* D) { return (D->flags & PIECE_FLAG<Us>) != 0; }
// More than king and pawns on the board for the side.
template <Color Us> inline bool HasMoreThanPawns(const typePOS* p) {
  using S = Side<Us>;
  return (p->bitboard[S::OCC] ^ p->bitboard[S::K] ^ p->bitboard[S::P]) != 0;
}

// After MakeMove<Us>: true when the move left our own king attacked.
template <Color Us> inline bool Illegal(const typePOS* p) { return OurKingCheck<Us>(p->DYN) != 0; }
// After MakeMove<Us>: true when the move checks the opponent.
template <Color Us> inline bool GivesCheck(const typePOS* p) { return OurKingCheck<Side<Us>::them>(p->DYN) != 0; }

// Entry steps of every node: stop request, fifty-move rule and repetition.
// True when the node scores 0 at once.
inline bool DrawOrStopped(const typePOS* p) {
  if (Stopped(p)) return true;
  const typeDYNAMIC* D = p->DYN;
  if (D->reversible >= 100) return true;
  if (D->reversible >= 4 && p->StackHeight >= 4 && p->StackHeight < MAX_STACK) {
    const uint64 key = D->HASH;
    const uint64 limit = D->reversible < p->StackHeight ? D->reversible : p->StackHeight;
    for (uint64 back = 4; back <= limit; back += 2)
      if (p->STACK[p->StackHeight - back] == key) return true;
  }
  return false;
}

// Every node search asks this on entry, so it also keeps the record's
// greatest height, the selective depth of the reports.
inline bool TooDeep(typePOS* p) {
  NoteHeight(p);
  return p->height >= MAX_HEIGHT;
}

// Plies of captures, promotions and evasions below the horizon after which a
// quiescence node stands pat. Where both sides keep queening and checking, the
// capture tree grows by about a third per ply without end: a one-ply search
// took two million nodes. Ordinary positions end their captures well above it.
constexpr int QSEARCH_FLOOR = 12;

// The quiescence searches' entry test: too high in the line or too far below
// the horizon to go on.
inline bool QuiescenceEnds(typePOS* p, int depth) { return TooDeep(p) || depth < -QSEARCH_FLOOR; }

// The four entries of the bucket of `key` that carry its check word.
template <class F> inline void ForEachMatch(uint64 key, F f) {
  typeHash* bucket = HashBucket(key);
  const uint32 check = HashCheck(key);
  for (int i = 0; i < 4; i++)
    if (bucket[i].hash == check) f(bucket + i);
}

// Hash move rule of the searches: the move of the matching entry with the
// greatest non-zero lower-bound depth, the first on ties.
struct HashMovePick {
  int depth = 0;
  uint32 move = 0;
  bool found = false;
  // True when e became the pick.
  bool offer(const typeHash* e) {
    if (e->DepthLower > depth) {
      depth = e->DepthLower;
      move = e->move;
      found = true;
      return true;
    }
    return false;
  }
};

inline bool IsQuiet(uint32 m, const typeDYNAMIC* child) { return child->cp == 0 && !(m & 0x6000); }

inline uint16& HistoryOf(typePOS* p, uint32 m) { return HistoryOf(p->cpu)[p->sq[FROM(m)]][TO(m)]; }
inline sint16 PositionalGainOf(const typePOS* p, uint32 m) {
  return TablesOf(p->cpu).positional_gain[p->sq[FROM(m)]][m & 0xfff];
}

// History reward or penalty of a quiet move; the piece is read on the
// destination (the move has been taken back: on the origin).
inline void HistoryGood(typePOS* p, uint32 m, int depth) {
  uint16& h = HistoryOf(p, m);
  h = (uint16)(h + (((0xff00 - h) * depth) >> 8));
}
inline void HistoryBad(typePOS* p, uint32 m, int depth) {
  uint16& h = HistoryOf(p, m);
  h = (uint16)(h - ((h * depth) >> 8));
}
inline void KillerUpdate(typeDYNAMIC* D, uint32 m) {
  const uint16 mv = (uint16)(m & 0x7fff);
  if (mv != D->killer1) {
    D->killer2 = D->killer1;
    D->killer1 = mv;
  }
}

// Take-back rule: the move returns the piece of the side's own previous move
// to where it came from, onto an empty square.
inline bool TakesBack(const typePOS* p, uint32 m) {
  const typeDYNAMIC* D = p->DYN;
  if (D->reversible < 2 || D - 1 < p->DYN_ROOT) return false;
  const uint32 prev = D[-1].move;
  return prev && FROM(m) == TO(prev) && TO(m) == FROM(prev) && p->sq[TO(m)] == 0;
}

// Order of an evasion list at the full-width nodes: ranked captures (entries
// above 0x80000000) keep their keys, the killers come next, then the history
// value, shifted by `historyShift` into the upper bits.
inline void OrderEvasions(typePOS* p, typeMoveList* first, typeMoveList* end, int historyShift) {
  const typeDYNAMIC* D = p->DYN;
  for (typeMoveList* l = first; l < end; l++) {
    const uint32 m = l->move;
    if (m > 0x80000000u) continue;
    const uint32 mv = m & 0x7fff;
    if (mv == D->killer1) l->move = m | 0x7fff8000u;
    else if (mv == D->killer2) l->move = m | 0x7fff0000u;
    else if (historyShift == 16) l->move = m | ((uint32)(HistoryOf(p, mv) >> 1) << 16);
    else l->move = m | ((uint32)HistoryOf(p, mv) << historyShift);
  }
  SortDescending(first, end);
}

// The evasions of a quiescence node in check, bound being the score the node
// must reach (its VALUE or ALPHA). Far below the bound, evasions that capture
// nothing or only cheap men cannot lift the score enough and are left out;
// `best` starts from the static value with the matching margin, or from the
// mated score when every evasion is tried. The hash move goes first; a single
// evasion is searched without losing depth (childDepth).
template <Color Us>
inline typeMoveList* QuiescenceEvasions(typePOS* P, int bound, uint32 trans, typeMoveList* LIST, int depth,
                                        int& best, int& childDepth) {
  using O = Side<Side<Us>::them>;
  const typeDYNAMIC* D = P->DYN;
  best = D->Value + 10;
  uint64 TARGET;
  if (best < bound) {
    TARGET = P->bitboard[O::OCC];
    if (best < bound - 200) {
      best = D->Value + 210;
      TARGET ^= P->bitboard[O::P];
      if (best < bound - 500) TARGET ^= P->bitboard[O::N] | P->bitboard[O::BL] | P->bitboard[O::BD];
    }
  } else {
    TARGET = ~0ULL;
    best = P->height - VALUE_MATE;
  }
  typeMoveList* end = Evasions<Us>(P, LIST, TARGET);
  childDepth = end - LIST == 1 ? depth : depth - 1;
  for (typeMoveList* l = LIST; l->move; l++)
    if ((l->move & 0x7fff) == trans) l->move = (l->move & 0xfffff) | 0xfff00000;
  return end;
}
