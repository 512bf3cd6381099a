// Retrograde analysis of a pair of bases in memory: set-up, propagation of
// losses and wins, and the conversion of the work bytes into value bytes.
#pragma once
#include <cstdio>

#include "TarnoTotalBase.h"
#include "position.h"

// Work bytes during a build.
enum : uint8 {
  RIMA_MAX = 125,       // counters 1 .. 125: moves not yet known to lose
  LAVORO_IMPOSS = 126,  // impossible position
  LAVORO_VUOTO = 127,   // not set up, or decided by the bits alone
  LAVORO_STALLO = 129,  // stalemate found at set-up
  LAVORO_PERSO = 130,   // lost; 130 + n for a loss found in iteration n
  LAVORO_SUPP = 245     // lost in a late iteration, recorded in the SUPP file
};

extern uint8 MEMORIA;
extern sint32 NUMERO_DI_ITERAZIONE;
// First iteration whose losses go to the SUPP file (115: 130 + 114 is the last
// work byte that holds an iteration number).
extern sint32 ITERAZIONE_SUPP;
// Largest loss distance a value byte can carry: 3 + n must stay below the
// codec's reserved bytes 251 .. 254.
constexpr int MASSIMO_N = 247;

void popolare(typePOS* POSITION, const uint8 pi[4], TarnoTotalBase* Tot1);
uint64 fareRIMA(TarnoTotalBase* Tot1, TarnoTotalBase* Tot2);
uint64 fareMARCO(TarnoTotalBase* Tot1, int iter, TarnoTotalBase* Tot2);
void indice_sini(uint64 slice, uint64 number, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB);
void indice_DES(uint64 slice, uint64 number, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB);

// SUPP file: splits it into its 42 parts and loads one part into the look-up table.
void supp_42_iniz(TarnoTotalBase* tb, uint64* supp_conto);
void iniz_supp(FILE* F, uint64 pro);
// Loss distance + 3 of a late loss from the loaded table, 0 when it is missing.
int supp_valore(uint64 slice, uint64 w);

// Value bytes from the work data, then the base's files; releases the work
// data. False (after a message) when a file cannot be written.
bool fine_ttb_memoria(TarnoTotalBase* tb);
// Writes the compressed value bytes V[0..pro) of base tb as its index and data
// files (under temporary names, renamed when complete). False after a message.
bool scrivi_base(TarnoTotalBase* tb, uint8* V);
// Creates the base directory and its men subdirectory when missing.
bool prepara_cartella(const TarnoTotalBase* T);
// Creates one directory when missing; false after a message.
bool crea_cartella(const char* percorso);

// Ends the build with a message and exit status 1.
[[noreturn]] void fallito(const char* fmt, const char* a);
