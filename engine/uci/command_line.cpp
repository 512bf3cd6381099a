// velbrin's command-line forms: one table read by the dispatcher in main and by
// --help, so a new form is one new row.
#include "uci/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/set_position.h"
#include "eval/evaluation.h"
#include "base/settings.h"
#include "tablebase/Syzygy.h"
#include "tablebase/Tarno_glue.h"
#include "uci/bench.h"
#include "uci/input.h"
#include "uci/perft.h"
#include "base/output.h"
#include "version.h"

namespace {

int BenchForm(typePOS*, int argc, char** argv) {
  const int depth = argc > 0 ? atoi(argv[0]) : BENCH_DEFAULT_DEPTH;
  // After the depth: a thread count (digits only), a directory whose
  // triple bases the search loads, --syzygy with the Syzygy path and --hash
  // with the hash size in megabytes, each optional.
  int threads = 1, hash_mb = BENCH_DEFAULT_HASH_MB;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "--hash")) {
      char* end = nullptr;
      const long mb = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= argc || *argv[i + 1] == 0 || *end != 0 || mb < 1 || mb > 65536) {
        SEND("info string bench: --hash takes megabytes, 1 to 65536\n");
        return 1;
      }
      hash_mb = (int)mb;
      i++;
      continue;
    }
    if (!strcmp(argv[i], "--syzygy") && i + 1 < argc) {
      snprintf(SYZYGY.path, sizeof SYZYGY.path, "%s", argv[++i]);
      LoadSyzygy([](const char* line) { SEND("info string %s\n", line); });
      continue;
    }
    bool digits = *argv[i] != 0;
    for (const char* c = argv[i]; *c; c++) digits &= *c >= '0' && *c <= '9';
    if (digits) {
      threads = atoi(argv[i]);
      continue;
    }
    snprintf(SETTINGS.triple_dir, sizeof SETTINGS.triple_dir, "%s", argv[i]);
    LoadTarnoTripleBases();
  }
  if (threads < 1 || threads > MAX_CPUS) {
    SEND("info string bench: threads must be 1 to %d\n", MAX_CPUS);
    return 1;
  }
  Bench(depth < 1 ? 1 : depth, threads, hash_mb);
  return 0;
}

// The FEN may come as one argument or as several; board, side, castling and
// en passant suffice, the counters default.
int EvalForm(typePOS* POSITION, int argc, char** argv) {
  static char text[INPUT_BUFFER_SIZE];
  int fields = 0;
  size_t n = (size_t)snprintf(text, sizeof text, "fen");
  for (int i = 0; i < argc && n < sizeof text; i++) {
    n += (size_t)snprintf(text + n, sizeof text - n, " %s", argv[i]);
    for (const char* c = argv[i]; *c; c++)
      if (*c != ' ' && (c == argv[i] || c[-1] == ' ')) fields++;
  }
  static const char* counters[] = {" 0 1", " 1"};
  if ((fields == 4 || fields == 5) && n < sizeof text) snprintf(text + n, sizeof text - n, "%s", counters[fields - 4]);
  if (fields < 4) {
    SEND("info string eval: a FEN needs at least board, side, castling and en passant\n");
    return 1;
  }
  InitPosition(POSITION, text);
  EvalReport(POSITION);
  return 0;
}

int HelpForm(typePOS*, int, char**);

int VersionForm(typePOS*, int, char**) {
  SEND("velbrin %s\n", VELBRIN_VERSION);
  return 0;
}

const CommandLineForm FORMS[] = {
    {"bench", "[depth] [threads] [dir] [--syzygy PATH] [--hash MB]",
     "search 32 fixed positions to depth (11) on 1 to 64 threads with a fresh hash (16 MB): nodes and speed; with the "
     "triple bases of dir and the Syzygy tables of PATH", true,
     BenchForm},
    {"perft", "N [FEN]", "node counts per root move to depth N (start position or FEN)", true, PerftMain},
    {"eval", "FEN", "the static evaluation of one position and its parts", true, EvalForm},
    {"--help", "", "print this text", false, HelpForm},
    {"--version", "", "print the version", false, VersionForm},
};

int HelpForm(typePOS*, int, char**) {
  SEND("Usage: velbrin [form]\n"
       "Without arguments velbrin is a UCI engine on standard input and output.\n");
  for (const CommandLineForm& f : FORMS) {
    char words[64];
    snprintf(words, sizeof words, "%s%s%s", f.word, *f.arguments ? " " : "", f.arguments);
    SEND("  %-24s %s\n", words, f.help);
  }
  return 0;
}

}  // namespace

const CommandLineForm* FindCommandLineForm(const char* word) {
  for (const CommandLineForm& f : FORMS)
    if (!strcmp(f.word, word)) return &f;
  return nullptr;
}
