// The tarnogen command line: the table of options, the base names, --help and
// --version, and the run the arguments ask for.
#pragma once
#include <vector>

// What the command line asks for.
struct Richiesta {
  std::vector<const char*> STRUT;  // base names, in command-line order
  bool MEM = false;                // analyse in memory
  bool LOAD = true;                // register the total bases present at start
  bool LOAD_DIR[7] = {true, true, true, true, true, true, true};  // per number of men
  bool TRIPLE_LOAD = true;         // load the triple bases present at start
  bool RECURSE = false;
  bool TRIPLE = false;
  bool STATS = false;
  bool VERIFICA = false;
  bool PIANO = false;  // --plan: print the plan of the build only
  int LAVORI = 0;          // --jobs J (0: the number of cores, or with --threads T, the cores / T)
  int FILI = 0;            // --threads T per pair (0: the cores divided among the jobs running)
  unsigned long long MAX_MEMORIA = 0;  // --max-memory in bytes (0: most of the memory)
  int TUTTE = 0;  // --all N: every base of up to N men (0: not asked)
  const char* SLURM = nullptr;        // --slurm DIR: write Slurm batch scripts there instead of building
  const char* PARTIZIONE = nullptr;   // --partition of those scripts
  const char* TEMPO = nullptr;        // --time-limit of each job
  std::vector<const char*> SBATCH;    // --sbatch-arg, in order
  bool AIUTO = false;
  bool VERSIONE = false;
};

// Reads the arguments A[1..n) into R. False, after one line naming the word,
// when a word is neither an option (with a valid value where it takes one) nor
// a base name.
bool leggi_argomenti(int n, char** A, Richiesta& R);
// True when A names a base: a short name of one to four letters from
// "QRBNPqrbnp", or a long name of two kings (K or k) with at most four of
// "QRBNP" (either case) around the second.
bool nome_valido(const char* A);
// The --help text: usage, one line per option of the table, exit status.
void stampa_aiuto();
// The whole run: arguments, start-up, then the work they ask for. Returns the
// exit status (0 only when every requested base was built, reported or verified).
int argomenti_lavora(int n, char** A);
