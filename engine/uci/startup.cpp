/*
 * Fills the engine's global tables and settings in one fixed run of calls, with a single thread
 * and small default hash sizes.
 */
#include "uci/startup.h"

#include "base/settings.h"
#include "arrays.h"
#include "eval/evaluation.h"
#include "eval/king_pawn.h"
#include "eval/material_value.h"
#include "uci/options.h"
#include "moves/history.h"
#include "moves/move_gen.h"
#include "eval/pawn_eval.h"
#include "hash/pawn_hash.h"
#include "smp/SMP.h"
#include "search/split_search.h"
#include "search/stop_check.h"
#include "eval/static.h"
#include "zobrist_keys.h"
#include "hash/Zobrist.h"

void InitEngineTables() {
  SETTINGS.cpus = 1;
  rp_init({velb_search, CheckDone});
  InitPawnHash(2);
  InitHash(32);
  HistoryReset();
  InitCaptureValues();
  InitArrays();
  InitRandom32(ZobristEvalSeed);
  InitPawns();
  InitKingPawnBitbases();
  // The next call builds the material table from these piece values, so they must be set first.
  SetMaterialScaleDefaults();
  InitMaterialValue();
  InitStatic();
}
