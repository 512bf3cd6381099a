#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "arrays.h"
#include "uci/bench.h"
#include "eval/evaluation.h"
#include "uci/options.h"
#include "uci/utility.h"
#include "moves/history.h"
#include "uci/input.h"
#include "moves/move_gen.h"
#include "eval/pawn_eval.h"
#include "hash/pawn_hash.h"
#include "uci/perft.h"
#include "board/set_position.h"
#include "smp/SMP.h"
#include "smp/thread_count.h"
#include "uci/startup.h"
#include "eval/static.h"
#include "tablebase/Tarno_glue.h"
#include "zobrist_keys.h"
#include "hash/Zobrist.h"
#include "eval/material_value.h"

static typeDYNAMIC ROOT_DYNAMIC[MAX_STACK];

int main(int argc, char** argv) {
  // Unbuffered input: a line that waits in a stdio buffer would be invisible
  // to the readiness test the search polls with.
  setvbuf(stdin, nullptr, _IONBF, 0);
  SEND("%s verzione %s\n", "Velbrin-Beta", "424242-Beta");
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
  if (argc > 1 && !strcmp(argv[1], "bench")) {
    int depth = argc > 2 ? atoi(argv[2]) : BENCH_DEFAULT_DEPTH;
    int threads = argc > 3 ? atoi(argv[3]) : 1;
    if (threads < 1 || threads > MAX_CPUS) {
      SEND("info string bench: threads must be 1 to %d\n", MAX_CPUS);
      return 1;
    }
    Bench(depth < 1 ? 1 : depth, threads);
    return 0;
  }
  // Developer use: `velbrin eval FEN` prints the evaluation of one position.
  if (argc >= 3 && !strcmp(argv[1], "eval")) {
    static char text[INPUT_BUFFER_SIZE];
    int fields = 0;
    size_t n = (size_t)snprintf(text, sizeof text, "fen");
    for (int i = 2; i < argc && n < sizeof text; i++) {
      n += (size_t)snprintf(text + n, sizeof text - n, " %s", argv[i]);
      for (const char* c = argv[i]; *c; c++)
        if (*c != ' ' && (c == argv[i] || c[-1] == ' ')) fields++;
    }
    // Board, side, castling and en passant suffice: the counters default.
    static const char* counters[] = {" 0 1", " 1"};
    if ((fields == 4 || fields == 5) && n < sizeof text) snprintf(text + n, sizeof text - n, "%s", counters[fields - 4]);
    if (fields < 4) {
      SEND("info string eval: a FEN needs at least board, side, castling and en passant\n");
      return 1;
    }
    InitPosition(P, text);
    EvalReport(P);
    return 0;
  }
  if (argc > 1 && !strcmp(argv[1], "perft")) return PerftMain(P, argc - 2, argv + 2);
  for (;;) Input(P);
}
