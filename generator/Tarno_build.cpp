// Build driver of the tablebase generator: start-up, arguments, the recursion
// over the bases a base depends on, the build of one pair of bases and the
// value counts.
#include "Tarno_build.h"

#include <sys/time.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "TarnoTotalBaseScore.h"
#include "TarnoTripleBase.h"
#include "Tarno_apri.h"
#include "Tarno_calcolo.h"
#include "Tarno_decomp.h"
#include "Tarno_disco.h"
#include "Tarno_gen.h"
#include "Tarno_iniz.h"
#include "Tarno_lavoro.h"
#include "Tarno_mfa.h"
#include "Tarno_serratura.h"
#include "Tarno_verifica.h"
#include "arrays.h"

// Wall-clock time in microseconds, so 2.5 seconds apart reads as 2500000. Only differences between
// two calls are used.
uint64 GetClock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (uint64)tv.tv_sec * 1000000ULL + (uint64)tv.tv_usec;
}

const char* Mostra(const char* corto) { return corto[0] ? corto : "KK"; }

// Copies at most four letters and then ends the string, so O needs room for five bytes. "Qr"
// becomes "qR", and an empty name stays empty.
void Scambia(const char* I, char* O) {
  int i = 0;
  for (; I[i] && i < 4; i++) {
    const unsigned char c = (unsigned char)I[i];
    O[i] = (char)(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  }
  O[i] = 0;
}

namespace {

// Looks a dependency up (the name, then its colour swap), building it when
// allowed.
bool Dipendenza(const char* X, bool B, int fili) {
  char nomi[2][8] = {};
  std::snprintf(nomi[0], sizeof(nomi[0]), "%s", X);
  Scambia(X, nomi[1]);
  // Both colours are checked because a probe may need either. Building the first name registers
  // its whole pair, so the second is then normally found at once.
  for (auto& nome : nomi) {
    if (TarnoTotal_scop(nome) != -1) continue;
    if (!B) {
      std::printf("Needed dependency %s unavailable\n", Mostra(nome));
      std::fflush(stdout);
      return false;
    }
    std::printf("Recursing %s\n", Mostra(nome));
    std::fflush(stdout);
    // The recursion ends because each dependency has either one pawn fewer, through promotion, or
    // one piece fewer, through capture.
    if (!TotalBasePrepare(nome, B, fili)) return false;
  }
  return true;
}

}  // namespace

void NomeCanonico(const char* A, char* N, int* simm) {
  char W[64] = {};
  std::snprintf(W, sizeof(W), "%s", A);
  if (W[0] == 'K' || W[0] == 'k') un_windows(W);
  // Five bytes hold the four letters a short name may have and their terminator.
  std::memcpy(N, W, 5);
  N[5] = 0;
  *simm = 0;
  nome_canonico(N, simm);
}

// For the letters QP this gives QQ, QR, QB, QN by promotion, then P and Q by capture. Letters keep
// their places, so the results need not be canonical and callers must canonicalise them. The bare
// kings, an empty name, give an empty list.
std::vector<std::string> dipendenze(const char* N) {
  std::vector<std::string> out;
  char X[8] = {};
  std::snprintf(X, sizeof(X), "%s", N);
  const int n = (int)std::strlen(X);
  for (int i = 0; i < n; i++) {
    if (X[i] != 'P' && X[i] != 'p') continue;
    const char* pezzi = X[i] == 'P' ? "QRBN" : "qrbn";
    const char salvato = X[i];
    for (int k = 0; k < 4; k++) {
      X[i] = pezzi[k];
      out.push_back(X);
    }
    X[i] = salvato;
  }
  for (int i = 0; i < n; i++) {
    // Removing piece i moves the last letter into its place and shortens the name by one. A single
    // letter leaves the empty name of the bare kings.
    char Y[8];
    std::memcpy(Y, X, sizeof(Y));
    Y[i] = X[n - 1];
    Y[n - 1] = 0;
    out.push_back(Y);
  }
  return out;
}

void tarnogen_iniz() {
  TarnoDecompFatal = true;
  InitArrays();
  InitTotalBaseUtility(1);
  TarnoTotal_svuota();
  InitInitTotalBaseCache(64);
  iniz_vario();
  // Both directory names are relative, so bases are looked for and written under the directory the
  // program runs in.
  std::strcpy(TOTAL_BASE_DIRECTORY, "TarnoTotalBase");
  std::strcpy(TRIPLE_DIR, "TarnoTripleBase");
  READY_TRIPLE_BASE();
  TarnoMake = Make;
  TarnoUndo = Undo;
}

void carica_basi(bool LOAD, const bool LOAD_DIR[7], bool TRIPLE_LOAD) {
  char d[1100];
  for (int men = 3; LOAD && men <= 6; men++) {
    if (!LOAD_DIR[men]) continue;
    std::snprintf(d, sizeof(d), "%s/%d", TOTAL_BASE_DIRECTORY, men);
    GetTotalBase(d);
  }
  for (int men = 2; TRIPLE_LOAD && men <= 6; men++) {
    std::snprintf(d, sizeof(d), "%s/%d", TRIPLE_DIR, men);
    GetTripleBase(d);
  }
}

// Only the dependencies are looked up first; the base itself is built even when it is already
// registered.
bool TotalBasePrepare(const char* AttB, bool B, int fili) {
  char N[8];
  int simm;
  NomeCanonico(AttB, N, &simm);
  for (const std::string& X : dipendenze(N))
    if (!Dipendenza(X.c_str(), B, fili)) return false;
  return TTBfare(N, simm, fili);
}

bool TTBfare(const char* nome, int simm, int fili) {
  const uint64 t0 = GetClock();
  char N1[8] = {}, N2[8] = {};
  std::snprintf(N1, sizeof(N1), "%s", nome);
  int s = 0;
  const int n = nome_canonico(N1, &s);
  NOME_INVERSO(N1, N2);
  N2[n] = 0;
  // A pair that cannot be finished leaves neither base registered.
  auto ritira = [&] {
    TarnoTotal_sott(N1);
    if (!simm) TarnoTotal_sott(N2);
    return false;
  };
  // An earlier registration of the name is dropped before the build takes the next free slot of
  // the table.
  TarnoTotal_sott(N1);
  TarnoTotalBase* T1 = &TABLE_TOTAL_BASES[NUM_TOTAL_BASES];
  if (!TarnoTotal_add(T1, N1)) return ritira();
  TarnoTotalBase* T2 = T1;
  if (!simm) {
    TarnoTotal_sott(N2);
    T2 = &TABLE_TOTAL_BASES[NUM_TOTAL_BASES];
    if (!TarnoTotal_add(T2, N2)) return ritira();
  }
  uint8 pi[4] = {};
  for (int i = 0; i < 4 && N1[i]; i++) pi[i] = lettera_codice(N1[i]);
  T1->MEMORIA = T2->MEMORIA = MEMORIA;
  T1->Fsupp = T2->Fsupp = nullptr;
  T1->supp = T2->supp = 0;
  if (!prepara_cartella(T1)) return ritira();
  // The pair is claimed before leftovers are removed, since that clean-up would otherwise delete
  // the files of another run still building it. The claim object lives until this function
  // returns.
  SerraturaCoppia serratura;
  if (!serratura.prendi(T1, T2)) return ritira();
  // Whatever a killed run of this pair left is started over; a failure from
  // here on removes the pair's work and temporary files.
  rimuovi_lavoro(T1);
  if (T2 != T1) rimuovi_lavoro(T2);
  lavoro_in_corso(T1, T2);
  const bool disco = !MEMORIA;

  bool scritto;
  {
    // The threads live only in this block, so they are joined before the finished files are moved
    // into place.
    Calcolo C(fili);
    popolare(pi, T1, C);
    if (T1 == T2) {
      T1->simm = 1;
      if (disco) iniz_una(T1, fili);
      for (int iter = 0;; iter++) {
        fareRIMA(T1, T1, C);
        if (!fareMARCO(T1, iter, T1, C)) break;
      }
    } else {
      if (disco) iniz_una(T1, fili);
      uint8 pi2[4];
      // Flipping the bit of value 8 changes a piece's colour. An empty place must stay 0, because
      // 0 ^ 8 would give 8 and look like a piece.
      for (int i = 0; i < 4; i++) pi2[i] = pi[i] ? pi[i] ^ 8 : 0;
      popolare(pi2, T2, C);
      T1->simm = T2->simm = 0;
      // Both tables are filled before this loop because each round works across the pair. The loop
      // stops when fareMARCO returns false; the next one then swaps the roles of the tables and
      // counts again from 0.
      for (int iter = 0;; iter++) {
        fareRIMA(T2, T1, C);
        if (!fareMARCO(T1, iter, T2, C)) break;
      }
      for (int iter = 0;; iter++) {
        fareRIMA(T1, T2, C);
        if (!fareMARCO(T2, iter, T1, C)) break;
      }
    }

    if (disco) fine_una();
    scritto = disco ? fine_disco(T1, C) : fine_ttb_memoria(T1, C);
    // The second base is written only if the first one was.
    if (T2 != T1) {
      if (scritto)
        scritto = disco ? fine_disco(T2, C) : fine_ttb_memoria(T2, C);
      else
        rilascia_lavoro(T2);  // the pair has failed already: one message is enough
    }
    if (scritto && C.picco_lettore() >= (1ULL << 20))
      std::printf("Pages of the bases probed: at most %llu MB held\n", (unsigned long long)(C.picco_lettore() >> 20));
  }
  // Both bases are complete under temporary names: only now are they moved
  // into place. A pair that cannot be written leaves no partial file.
  scritto = scritto && pubblica_base(T1) && (T2 == T1 || pubblica_base(T2));
  if (!scritto) {
    rimuovi_lavoro(T1);
    if (T2 != T1) rimuovi_lavoro(T2);
  }
  lavoro_in_corso(nullptr, nullptr);
  // The entries used for building are dropped on success too, and the bases are registered again
  // from their published files.
  ritira();
  if (!scritto) return false;
  bool ok = TarnoTotal_registro(N1);
  // The call stands before ok so that the second base is registered even when the first failed. If
  // either failed, the final ritira takes both out.
  if (T2 != T1) ok = TarnoTotal_registro(N2) && ok;
  std::printf("Fine %s: %.2fs\n", Mostra(nome), (double)(GetClock() - t0) / 1e6);
  std::fflush(stdout);
  return ok || ritira();
}

bool stats(const char* A) {
  char N[8];
  int simm;
  NomeCanonico(A, N, &simm);
  TarnoTotal_registro(N);
  const sint32 b = TarnoTotal_scop(N);
  if (b < 0 || !TABLE_TOTAL_BASES[b].indici) {
    std::printf("File not found %s\n", A);
    std::fflush(stdout);
    return false;
  }
  TarnoTotalBase* T = &TABLE_TOTAL_BASES[b];
  char percorso[1200];
  // The data file has the index file's name without the first character of the prefix.
  std::snprintf(percorso, sizeof(percorso), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  FILE* F = tarno_fopen(percorso);
  if (!F) {
    std::printf("File not found %s\n", A);
    std::fflush(stdout);
    return false;
  }
  long long conto[256] = {};
  std::vector<uint8> I(TARNO_BLOCCO), O(TARNO_BLOCCO);
  const uint64 blocchi = (T->pro + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI;
  // Block k runs from offset k to offset k + 1, so the index needs one entry more than there are
  // blocks.
  bool ok = blocchi + 1 <= T->num_indici;
  for (uint64 k = 0; ok && k < blocchi; k++) {
    const uint64 da = TarnoTotal_offset(T, k), a = TarnoTotal_offset(T, k + 1);
    const uint64 lun = a - da;
    // The order of the tests matters: lun is unsigned and wraps when a is below da, and it must
    // fit the buffer before anything is read.
    ok = a > da && lun <= TARNO_BLOCCO && std::fseek(F, (long)da, SEEK_SET) == 0 &&
         std::fread(I.data(), 1, lun, F) == lun;
    const int z = ok ? blocco_decompressa(O.data(), I.data(), (int)lun, T->TYPE) : -1;
    // The last block may hold fewer positions than it decompresses to. With 100 positions left,
    // the writer pads to 256 bytes, and only the first 100 are counted here.
    const uint64 attesi = std::min<uint64>(BLOCCO_POSIZIONI, T->pro - k * BLOCCO_POSIZIONI);
    ok = ok && z >= 0 && (uint64)z >= attesi;
    for (uint64 i = 0; ok && i < attesi; i++) conto[O[i]]++;
  }
  std::fclose(F);
  if (!ok) {
    std::printf("DATA failed %s\n", percorso);
    std::fflush(stdout);
    return false;
  }
  for (int v = 0; v < 256; v++)
    if (conto[v]) std::printf("%d %lld\n", v, conto[v]);
  std::fflush(stdout);
  return true;
}
