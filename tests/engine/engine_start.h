// Start-up of the engine's tables for tests and benchmarks, in the order the
// program itself uses, and a position record with its own ply stack.
#pragma once
#include <memory>

#include "arrays.h"
#include "evaluation.h"
#include "history.h"
#include "material_value.h"
#include "move_gen.h"
#include "options.h"
#include "pawn_eval.h"
#include "pawn_hash.h"
#include "set_position.h"
#include "SMP.h"
#include "static.h"
#include "Zobrist.h"
#include "zobrist_keys.h"

inline void StartEngineTables() {
  static bool done = false;
  if (done) return;
  done = true;
  CPUS_SIZE = 1;
  rp_init();
  InitPawnHash(2);
  InitHash(32);
  HistoryReset();
  InitCaptureValues();
  InitArrays();
  InitRandom32(ZobristEvalSeed);
  InitPawns();
  SetMaterialScaleDefaults();
  InitMaterialValue();
  InitStatic();
}

// A position record owning its stack of per-ply records.
struct OwnedPosition {
  std::unique_ptr<typePOS> pos = std::make_unique<typePOS>();
  std::unique_ptr<typeDYNAMIC[]> stack = std::make_unique<typeDYNAMIC[]>(MAX_STACK);
  OwnedPosition() {
    StartEngineTables();
    *pos = typePOS{};
    pos->DYN_ROOT = pos->DYN = stack.get();
  }
  // Sets up a FEN (six fields).
  typePOS* Set(const char* fen) {
    char text[256];
    snprintf(text, sizeof text, "%s", fen);
    ReadFEN(pos.get(), text);
    return pos.get();
  }
  typePOS* operator->() { return pos.get(); }
  typePOS* get() { return pos.get(); }
};
