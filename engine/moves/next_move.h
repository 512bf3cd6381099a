// Move picker: hands out the moves of one node in search order, generating
// each class only when the previous one is used up.
#pragma once
#include "moves/move_gen.h"

// Picker phases; callers test them (ORDINARY_MOVES allows late-move pruning).
enum : sint32 {
  TRANS = 0,
  CAPTURE_GEN = 1,
  CAPTURE_MOVES = 2,
  KILLER1 = 3,
  KILLER2 = 4,
  ORDINARY_MOVES = 5,
  BAD_CAPS = 6,
  TRANS2 = 7,
  CAPTURE_PGEN2 = 8,
  CAPTURE_MOVES2 = 9,
  QUIET_CHECKS = 10,
  EVADE_PHASE = 11,
  TRANS3 = 12,
  CAPTURE_GEN3 = 13,
  CAPTURE_MOVES3 = 14,
  QUIET_CHECKS3 = 15,
  POSITIONAL_GAIN_PHASE = 16,
  FASE_0 = 17,
};

constexpr int BAD_CAPS_SIZE = 64;

struct typeNEXT {
  sint32 phase;
  sint32 mask;
  sint32 bc;
  uint32 trans_move;
  uint32 move;
  uint32 exclude;
  uint64 TARGET;
  typeMoveList LIST[MAX_LIST];
  uint32 BAD_CAPS[BAD_CAPS_SIZE];
};

// The next move (low 15 bits; sort-key bits may sit above), or 0 at the end.
template <Color Us> uint32 NextMove(typePOS* POSITION, typeNEXT* N);

inline uint32 NextWhite(typePOS* p, typeNEXT* n) { return NextMove<WHITE>(p, n); }
inline uint32 NextBlack(typePOS* p, typeNEXT* n) { return NextMove<BLACK>(p, n); }
