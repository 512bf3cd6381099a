// A build plan handed to Slurm: one batch script per pair of bases and a
// submit script that queues them in dependency order, instead of running them
// here. Every value that goes into a script is checked first: a script only
// ever runs the generator on the pair it is named after.
#pragma once
#include <vector>

// What goes into the scripts besides the plan.
struct OpzioniSlurm {
  const char* cartella = nullptr;    // where the scripts are written (--slurm DIR)
  const char* partizione = nullptr;  // --partition, or null
  const char* tempo = nullptr;       // --time-limit, or null
  std::vector<const char*> extra;    // --sbatch-arg, one sbatch argument each
  // --max-memory, the memory of one job: each pair in memory where its estimate
  // fits, else on disk, and on fewer threads where the further ones would not
  // fit (0: every pair in the mode --mem says, on the threads asked for).
  unsigned long long limite = 0;
  int fili = 0;                      // threads per pair (--threads; 0: one)
};

// Whether a value may go into a script; false after a one-line message that
// names the option and the value.
bool partizione_valida(const char* v);
bool tempo_valido(const char* v);
bool argomento_sbatch_valido(const char* v);

// Writes the scripts for the pairs of `nomi` and, with `tutte`, of every base
// of up to that many men (pairs present left out), into O.cartella, created
// when missing, each pair built in the mode of --mem, or with O.limite in memory
// where its estimate fits within it. The base directory is the working directory. Returns the exit
// status: 1 after a one-line message when a dependency is missing (without
// `ricorsione`), a path cannot be carried safely or a file cannot be written.
int scrivi_slurm(const OpzioniSlurm& O, const std::vector<const char*>& nomi, int tutte, bool ricorsione);
