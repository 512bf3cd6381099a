// The tarnogen build driver: start-up, dependencies, the build of one pair of
// bases and the value counts.
#pragma once
#include <string>
#include <vector>

// Start-up: board tables, index tables, registry, block cache, move and slice tables.
void tarnogen_iniz();
// The canonical short name N (room for 8) of the pair of base A (short or long
// name); simm is set when the base is its own colour swap.
void NomeCanonico(const char* A, char* N, int* simm);
// The names whose pairs base N (canonical short name) probes: its promotions,
// then its captures, in the order the build looks them up.
std::vector<std::string> dipendenze(const char* N);
// A short name as messages show it: the bare kings by their long name KK.
const char* Mostra(const char* corto);
// The colour swap of a short name (at most four letters) into O.
void Scambia(const char* I, char* O);
// Builds the base nome (canonical short name) and, unless simm, its colour swap,
// on `fili` threads (the same bytes for any number); false when a file could
// not be written or a built base could not be registered again (neither base
// of the pair is then registered).
bool TTBfare(const char* nome, int simm, int fili = 1);
// Makes sure every base AttB depends on is registered (building the missing
// ones when B is set), then builds AttB on `fili` threads. False when something
// is missing.
bool TotalBasePrepare(const char* AttB, bool B, int fili = 1);
// Registers the total bases (unless LOAD is false; LOAD_DIR[men] false skips
// that directory) and loads the triple bases (unless TRIPLE_LOAD is false).
void carica_basi(bool LOAD, const bool LOAD_DIR[7], bool TRIPLE_LOAD);
// Prints how often each value byte occurs in base A; false when it is missing.
bool stats(const char* A);
