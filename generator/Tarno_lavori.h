// Many builds or checks at once. The bases asked for, and the ones they need,
// form a graph of jobs, one per pair of a base and its colour swap; each job
// runs in a child process of its own (a copy of this one, with the registry
// as it stands when the job starts) and none starts before every pair it probes
// is finished and registered here. What a child prints is passed on when it
// ends; the progress of the run goes to standard error.
#pragma once
#include <string>
#include <vector>

#include "bits.h"

// Limits of a run of jobs.
struct Limiti {
  int lavori = 1;        // jobs at the same time
  uint64 memoria = 0;    // bytes the running jobs may take together
  int fili = 0;          // threads per job (0: the cores divided among the jobs running)
  int nuclei = 1;        // cores the run may use
  bool piano = false;    // print the plan of a build and build nothing
  bool scegli_modo = false;  // each pair in memory where it fits, else on disk
};

// Bytes of physical memory the run may take when nothing is said: most of the
// machine's memory.
uint64 memoria_predefinita();

// Estimated peak bytes of building the pair of canonical short name N in memory.
uint64 memoria_costruzione(const char* N);
// Estimated peak bytes of building the pair of N on disk, and of its files
// (the finished ones, and the work files on disk).
uint64 memoria_disco(const char* N);
uint64 disco_costruzione(const char* N, bool disco);
// Estimated further bytes of every thread beyond the first of that build, and
// of the values of the bases it probes, held once it runs on several threads.
uint64 memoria_filo(const char* N);
uint64 memoria_lettore(const char* N);

// Builds the pairs of `nomi` (always) and, with `tutte` (a number of men, or 0),
// every pair of up to that many men not yet registered, each after what it
// needs; missing dependencies are built too when `ricorsione` is set, else the
// base needing one fails. A base whose dependency failed is not started.
// With `tutte`, a pair is skipped when both its bases are registered, and the
// run ends with "All bases of up to %d men: %d in all, %d built, %d already
// present, %d failed" counting one-sided bases. True when every requested base
// was built and, with `tutte`, none failed. With L.piano or L.scegli_modo the
// plan comes first: a line with the totals, then per pair its positions, mode
// and estimated memory and disk ("Plan KQKR: ..."); with L.piano nothing is
// built (true unless a name could not be planned).
bool costruisci_in_parallelo(const std::vector<const char*>& nomi, int tutte, bool ricorsione, const Limiti& L);

// One pair of a plan: what a job builds and what it waits for.
struct CoppiaPiano {
  std::string nome;       // canonical short name, the first of the pair in the alphabet (empty: bare kings)
  std::string lungo;      // long name of its first base
  std::string scambiato;  // short name of its colour swap (the same for one base)
  std::vector<int> prima; // pairs (earlier in the plan) that must be finished first
  int basi = 2;           // 1 for a base that is its own colour swap
  int fili = 1;           // threads of its build
  uint64 memoria = 0;     // estimated peak bytes of its build on those threads
  bool disco = true;      // built on disk (else in memory)
};

// The plan --jobs runs, for a scheduler of another kind: the pairs of `nomi`
// and, with `tutte`, of every base of up to that many men, each after what it
// needs, missing dependencies planned too when `ricorsione` is set, each build
// on `fili` threads, in the mode MEMORIA says. With a `limite` in bytes (the
// memory of one job), a pair is built in memory where its estimate on one
// thread fits within it and else on disk, and on fewer threads where the
// further ones would not fit, as a run of jobs does; a pair that does not fit
// even so is named in a line and the plan fails. Pairs whose two
// bases are registered are left out, named ones too. False, after a line naming
// it, when a dependency is missing and may not be planned.
bool piano_coppie(const std::vector<const char*>& nomi, int tutte, bool ricorsione, int fili, uint64 limite,
                  std::vector<CoppiaPiano>& out);

// Checks the named bases and their colour swaps, several at once, the threads
// of one check sharing the jobs left. True when all are sound.
bool verifica_in_parallelo(const std::vector<const char*>& nomi, const Limiti& L);
