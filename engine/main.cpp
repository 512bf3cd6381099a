/*
 * Prints the banner, prepares the root position and the tables, then serves input in a loop that
 * has no exit of its own. The pawn hash starts at 2 MB and the transposition table at 32 MB.
 */
#include <cstdlib>
#include <cstring>

#include "arrays.h"
#include "evaluation.h"
#include "history.h"
#include "input.h"
#include "material_value.h"
#include "move_gen.h"
#include "options.h"
#include "pawn_eval.h"
#include "pawn_hash.h"
#include "set_position.h"
#include "SMP.h"
#include "static.h"
#include "Tarno_glue.h"
#include "utility.h"
#include "zobrist_keys.h"
#include "Zobrist.h"

static typeDYNAMIC ROOT_DYNAMIC[MAX_STACK];

int main(int argc, char** argv) {
  SEND("%s verzione %s\n", "Velbrin-Beta", "424242-Beta");
  SEND("Capitalist multicore mode compiled\n");
  SEND("TarnoBases enabled by compile\n");

  typePOS* P = &ROOT_POSIZIONE0;
  // Must come before the DYN pointers are set, as it would wipe them.
  memset(P, 0, sizeof *P);
  P->DYN_ROOT = P->DYN = ROOT_DYNAMIC;
  CPUS_SIZE = 1;
  P->stop = false;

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
  NewGame(P, true);
  SetOptionDefaults();
  total_iniz();
  for (;;) Input(P);
}
