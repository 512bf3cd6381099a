// Retrograde analysis of a pair of bases in memory: set-up, propagation of
// losses and wins, and the conversion of the work bytes into value bytes.
#pragma once
#include <cstdio>
#include <mutex>
#include <vector>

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

class Calcolo;
struct FiloGen;

// The passes of one pair, on the threads of C (the same bytes for any number).
// Set-up of base Tot1 of men pi (White's codes).
void popolare(const uint8 pi[4], TarnoTotalBase* Tot1, Calcolo& C);
// Losses of Tot1 not yet propagated mark their predecessors in Tot2 won;
// answers how many were propagated.
uint64 fareRIMA(TarnoTotalBase* Tot1, TarnoTotalBase* Tot2, Calcolo& C);
// Wins of Tot1 not yet propagated decrement their predecessors in Tot2 (losses
// of iteration iter + 1); answers how many were propagated.
uint64 fareMARCO(TarnoTotalBase* Tot1, int iter, TarnoTotalBase* Tot2, Calcolo& C);
void indice_sini(uint64 slice, uint64 number, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB, FiloGen* filo);
void indice_DES(uint64 slice, uint64 number, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB, FiloGen* filo);

// SUPP file: splits it into its 42 parts and loads one part into the look-up table.
void supp_42_iniz(TarnoTotalBase* tb, uint64* supp_conto);
void iniz_supp(FILE* F, uint64 pro);
// Loss distance + 3 of a late loss from the loaded table, 0 when it is missing.
int supp_valore(uint64 slice, uint64 w);
// The SUPP file of a base being finished, one part per L king slices: splits it
// at construction, loads part j / L when slice j is due, removes what is left.
class ParteSupp {
 public:
  explicit ParteSupp(TarnoTotalBase* T);
  ~ParteSupp();
  void fetta(uint64 j);
  void fine();

 private:
  TarnoTotalBase* T_;
  uint64 L_;
  bool supp_;
  bool finito_ = false;
  uint64 conto_[42] = {};
};

// Value bytes from the work data, then the base's files under temporary names
// (pubblica_base moves them into place); releases the work data. False (after
// a message) when a file cannot be written.
bool fine_ttb_memoria(TarnoTotalBase* tb, Calcolo& C);
// Releases the work data of a base that will not be finished (its work files
// on disk are closed and removed).
void rilascia_lavoro(TarnoTotalBase* tb);
// Value bytes of king slice j of base T in place: riga holds its work bytes,
// vit its VIT bits.
void converti_fetta(const TarnoTotalBase* T, uint64 j, uint8* riga, const uint8* vit);
// Applies one decrement to the work byte v of position (slice, number) of base
// des, setting its PER bit in per (the bits of that slice) when it becomes lost.
void decrementa(uint8* v, uint8* per, uint64 slice, uint64 number, TarnoTotalBase* des);
// The same while other threads decrement the same base: the byte and the bit
// are updated atomically, a late loss is recorded under supp.
void decrementa_fili(uint8* v, uint8* per, uint64 slice, uint64 number, TarnoTotalBase* des, std::mutex& supp);

// Writes the compressed value bytes of a base as its data and index files under
// temporary names, block by block. Every failure prints a line naming the file,
// removes the temporary files and answers false.
class ScritturaBase {
 public:
  explicit ScritturaBase(TarnoTotalBase* T);
  ~ScritturaBase();
  bool apri();
  // Compresses and appends the next block: lun (1 .. 65536) value bytes at V.
  bool blocco(const uint8* V, int lun);
  // Compresses the n value bytes at V as blocks on the threads of C (every
  // block whole but perhaps the last) and appends them in order.
  bool blocchi(const uint8* V, uint64 n, Calcolo& C);
  // Finishes the data file and writes the index file.
  bool chiudi();

 private:
  bool guasto(const char* cosa);
  bool aggiungi(const uint8* compresso, int lun);
  TarnoTotalBase* T_;
  FILE* F_ = nullptr;
  uint64 totale_ = 0;
  std::vector<uint32> offsets_;
  std::vector<uint8> buf_;
  char dati_tmp_[1300], indice_tmp_[1300];
};
// The value bytes V[0..pro) of base tb written with ScritturaBase (compressed
// on the threads of C when given).
bool scrivi_base(TarnoTotalBase* tb, uint8* V, Calcolo* C = nullptr);
// Moves the finished temporary files of T into place (the old index first).
bool pubblica_base(const TarnoTotalBase* T);
// Creates the base directory and its men subdirectory when missing.
bool prepara_cartella(const TarnoTotalBase* T);
// Creates one directory when missing; false after a message.
bool crea_cartella(const char* percorso);

// Ends the build with a message and exit status 1.
[[noreturn]] void fallito(const char* fmt, const char* a);
