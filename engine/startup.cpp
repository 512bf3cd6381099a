/*
 * Brings the engine to its starting state with one search thread, then sets up hash tables,
 * history, random keys and evaluation tables in a fixed sequence of initializer calls.
 */
#include "startup.h"

#include "arrays.h"
#include "evaluation.h"
#include "history.h"
#include "material_value.h"
#include "move_gen.h"
#include "options.h"
#include "pawn_eval.h"
#include "pawn_hash.h"
#include "SMP.h"
#include "static.h"
#include "zobrist_keys.h"
#include "Zobrist.h"

void InitEngineTables() {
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
