#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Tarno_message.h"
#include "base/line_queue.h"
#include "arrays.h"
#include "uci/command_line.h"
#include "eval/evaluation.h"
#include "uci/options.h"
#include "base/output.h"
#include "moves/history.h"
#include "uci/input.h"
#include "moves/move_gen.h"
#include "eval/pawn_eval.h"
#include "hash/pawn_hash.h"
#include "board/set_position.h"
#include "smp/SMP.h"
#include "uci/startup.h"
#include "eval/static.h"
#include "tablebase/Tarno_glue.h"
#include "zobrist_keys.h"
#include "hash/Zobrist.h"
#include "eval/material_value.h"
#include "version.h"

static typeDYNAMIC ROOT_DYNAMIC[MAX_STACK];

int main(int argc, char** argv) {
  const CommandLineForm* form = argc > 1 ? FindCommandLineForm(argv[1]) : nullptr;
  if (form && !form->needs_engine) return form->run(nullptr, argc - 2, argv + 2);
  // Anything else still starts the engine (an interface may pass words of its
  // own), but a mistyped form is named on standard error.
  if (argc > 1 && !form) fprintf(stderr, "velbrin: unknown argument %s ignored (velbrin --help lists the forms)\n", argv[1]);
  SEND("%s verzione %s\n", "Velbrin-Beta", VELBRIN_VERSION);
  SEND("Capitalist multicore mode compiled\n");
  SEND("TarnoBases enabled by compile\n");

  typePOS* P = &ROOT_POSIZIONE0;
  memset(P, 0, sizeof *P);
  P->DYN_ROOT = P->DYN = ROOT_DYNAMIC;
  SetStop(P, false);
  InitEngineTables();
  NewGame(P, true);
  SetOptionDefaults();
  total_iniz();
  if (form) return form->run(P, argc - 2, argv + 2);
  // While the UCI loop runs, the tablebase lines are free text for the GUI.
  TarnoMessagePrefix("info string ");
  // Standard input belongs to its reader thread from here on.
  CommandInput().Start(0);
  while (Input(P)) {
  }
  return 0;
}
