// The registry of total bases and the reading of their index files.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "TarnoTotalBase.h"
#include "Tarno_apri.h"
#include "Tarno_cache.h"
#include "Tarno_iniz.h"
#include "Tarno_message.h"

// Keeps the registry that leads from a material name to a base record, and loads and checks the
// index of compressed blocks behind each record. Registration claims the next free record, enters
// its number in TotalBaseTable under every ordering of its piece codes, then reads the index file
// and compares the last offset with the data file's length; a failure after the claim retires the
// record. Block lookups then work from the offsets held in memory. Record numbers are handed out
// in sequence, and retiring a base does not give its number back; only emptying the whole registry
// restarts them at 0.
TarnoTotalBase TABLE_TOTAL_BASES[MAX_TOTAL_BASES];
sint32 NUM_TOTAL_BASES = 0;
// An entry is -1 for no base, otherwise the record number in bits 0..15 and four 2-bit slot
// numbers from bit 16 up. The table must be filled with -1 before the first registration, because
// a zero entry reads as base 0.
sint32 TotalBaseTable[16][16][16][16];
char TOTAL_BASE_DIRECTORY[1024] = "TarnoTotalBase";
char COMPRESSA_PREFISSO[8] = "iCOMP.";

const uint8 INDICE_MAGICO[4] = {0xca, 0x7f, 0x0b, 0xaa};

namespace {

// Codes of the first four letters of a short name, stopping at its end.
void CodiciDi(const char* A, uint8 code[4]) {
  code[0] = code[1] = code[2] = code[3] = 0;
  for (int i = 0; i < 4 && A[i]; i++) code[i] = lettera_codice(A[i]);
}

// Short name of NOME in A (64 bytes), '0' ending it, at most four letters.
void NomeCorto(const char* NOME, char* A) {
  std::memset(A, 0, 64);
  std::strncpy(A, NOME, 63);
  if (A[0] == 'K' || A[0] == 'k') un_windows(A);
  for (int i = 0; i < 4; i++)
    if (A[i] == '0') A[i] = 0;
  A[4] = 0;
}

// The TotalBaseTable entry of a short or long name.
sint32 VoceDi(const char* nome) {
  // Any order of the letters finds the base, since registration fills every ordering of the four
  // codes.
  char A[64];
  NomeCorto(nome, A);
  uint8 code[4];
  CodiciDi(A, code);
  return TotalBaseTable[code[0]][code[1]][code[2]][code[3]];
}

// Writes `valore` (or -1) at all 24 orderings of the codes p. A looked-up slot
// j holds canonical slot perm[j]; the entry records, for every canonical slot c,
// the looked-up slot that holds it. The identity goes last, so the canonical
// ordering itself always carries 0, 1, 2, 3.
void ScriviOrdinamenti(const uint8 p[4], sint32 valore) {
  int perm[24][4], n = 0;
  int q[4] = {0, 1, 2, 3};
  do {
    std::copy(q, q + 4, perm[n++]);
  } while (std::next_permutation(q, q + 4));
  // Repeated codes make several orderings land on one entry: with codes Q, Q, 0, 0 each entry is
  // written four times and the last write stands.
  for (int i = 23; i >= 0; i--) {
    const int* s = perm[i];
    sint32& e = TotalBaseTable[p[s[0]]][p[s[1]]][p[s[2]]][p[s[3]]];
    if (valore < 0) {
      e = -1;
      continue;
    }
    // For s = {1, 0, 2, 3} the first two men are swapped: j = 0 goes to bits 18-19 and j = 1 to
    // bits 16-17, giving 0xE10000. The identity gives 0xE40000. The bits end at 23, so a valid
    // entry is never negative.
    sint32 bits = 0;
    for (int j = 0; j < 4; j++) bits |= j << (16 + 2 * s[j]);
    e = valore | bits;
  }
}

// The registry has no record left for another base.
bool RegistroPieno(const char* nome) {
  if (NUM_TOTAL_BASES < MAX_TOTAL_BASES) return false;
  TarnoMessage("TarnoTotalBase registry full (%d bases), %s not added\n", MAX_TOTAL_BASES, nome);
  return true;
}

// Reads the index file of T; false (after its message) when it is missing or
// cannot describe the base's blocks.
bool LeggiIndice(TarnoTotalBase* T, const char* percorso) {
  // T->pro must already be set, because the expected number of offsets is derived from it. T takes
  // ownership of the offset array only on success; each failing path frees what it allocated.
  TarnoApertura esito;
  FILE* F = tarno_fopen(percorso, &esito);
  if (!F) {
    if (esito == TarnoApertura::MANCANTE) TarnoMessage("FOPEN failed %s\n", percorso);
    return false;
  }
  uint8 testa[16];
  size_t letti = std::fread(testa, 1, 16, F);
  if (letti < 4 || std::memcmp(testa, INDICE_MAGICO, 4) != 0) {
    TarnoMessage("DATA failed %s\n", percorso);
    std::fclose(F);
    return false;
  }
  if (letti < 16) {
    TarnoMessage("INDEX damaged %s: header cut short\n", percorso);
    std::fclose(F);
    return false;
  }
  auto parola = [&](int o) {
    return (uint32)testa[o] | (uint32)testa[o + 1] << 8 | (uint32)testa[o + 2] << 16 | (uint32)testa[o + 3] << 24;
  };
  // One word carries two fields: the low 28 bits and, above them, a 4-bit value.
  T->BLOCCO_PRO = parola(4) & 0x0fffffff;
  T->uBWT = parola(4) >> 28;
  uint32 N = parola(12);
  // Rounds up, so a partly filled last block counts. The file holds one offset more than there are
  // blocks, the extra one marking the end of the last block. Checking N here also bounds the
  // allocations below.
  uint64 blocchi = (T->pro + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI;
  bool ok = N == blocchi + 1;
  if (!ok) {
    TarnoMessage("INDEX damaged %s: %u offsets for %llu blocks\n", percorso, N, (unsigned long long)blocchi);
    std::fclose(F);
    return false;
  }
  uint32* ind = (uint32*)std::malloc(sizeof(uint32) * N);
  uint8* grezzo = (uint8*)std::malloc(4 * (size_t)N);
  ok = ind && grezzo && std::fread(grezzo, 4, N, F) == N;
  std::fclose(F);
  if (!ok) {
    TarnoMessage("INDEX damaged %s: offsets cut short\n", percorso);
    std::free(ind);
    std::free(grezzo);
    return false;
  }
  for (uint32 k = 0; k < N; k++)
    ind[k] = (uint32)grezzo[4 * k] | (uint32)grezzo[4 * k + 1] << 8 | (uint32)grezzo[4 * k + 2] << 16 |
             (uint32)grezzo[4 * k + 3] << 24;
  std::free(grezzo);
  if (!TarnoTotal_supp(T, ind, N, percorso)) {
    std::free(ind);
    return false;
  }
  T->indici = ind;
  T->num_indici = N;
  return true;
}

void Ritira(TarnoTotalBase* T) {
  // Only the entries that still lead to this record: the material may have
  // been entered afresh under a newer number.
  sint32 v = TotalBaseTable[T->p[0]][T->p[1]][T->p[2]][T->p[3]];
  // The test for -1 must come first, since -1 masked with 0xffff would look like number 65535.
  if (v != -1 && (v & 0xffff) == T->num) ScriviOrdinamenti(T->p, -1);
  if (T->Fdata) std::fclose(T->Fdata);
  // Clearing the pointers lets a record be retired twice without closing or freeing anything
  // again.
  T->Fdata = nullptr;
  std::free(T->indici);
  T->indici = nullptr;
  T->num_indici = 0;
}

}  // namespace

uint8 lettera_codice(char c) {
  switch (c) {
    case 'Q': return tbQ;
    case 'R': return tbR;
    case 'B': return tbB;
    case 'N': return tbN;
    case 'P': return tbP;
    case 'q': return tbq;
    case 'r': return tbr;
    case 'b': return tbb;
    case 'n': return tbn;
    case 'p': return tbp;
    default: return 0;
  }
}

// Offsets are stored modulo 2^32, so a value smaller than its predecessor marks another 4 GiB
// passed. The index of each such drop is recorded in ascending order, with 0xffffffff in unused
// places.
bool TarnoTotal_supp(TarnoTotalBase* T, const uint32* ind, uint32 N, const char* percorso) {
  for (int i = 0; i < MAX_SUPP; i++) T->supp_indice[i] = 0xffffffff;
  int w = 0;
  for (uint32 k = 1; k < N; k++)
    if (ind[k] < ind[k - 1]) {
      if (w == MAX_SUPP) {
        TarnoMessage("INDEX damaged %s: more than 8 offset wraps\n", percorso);
        return false;
      }
      T->supp_indice[w++] = k;
    }
  // Every block must have a length a compressed block can have.
  for (uint32 k = 0; k + 1 < N; k++) {
    // Unsigned subtraction stays right across a wrap: from 0xfffffff0 to 0x10 it gives 32. Equal
    // neighbours are not a wrap but give length 0, which is rejected.
    uint32 lun = ind[k + 1] - ind[k];
    if (lun == 0 || lun > BLOCCO_POSIZIONI) {
      TarnoMessage("INDEX damaged %s: block %u is %u bytes long\n", percorso, k, lun);
      return false;
    }
  }
  return true;
}

// Restores the full 64-bit offset by adding 2^32 for each wrap recorded at or before k. With wraps
// at 5 and 9, block 7 gets one and block 9 gets two.
uint64 TarnoTotal_offset(const TarnoTotalBase* T, uint64 k) {
  uint64 giri = 0;
  for (int i = 0; i < MAX_SUPP; i++)
    if (T->supp_indice[i] != 0xffffffff && T->supp_indice[i] <= k) giri++;
  return T->indici[k] + (giri << 32);
}

bool TarnoTotal_blocco(const TarnoTotalBase* T, uint64 k, uint64* offset, uint32* lun, uint32* valori) {
  // Block k needs offset k + 1 as well, to know where it ends.
  if (!T->indici || k * BLOCCO_POSIZIONI >= T->pro || k + 1 >= T->num_indici) return false;
  *offset = TarnoTotal_offset(T, k);
  *lun = T->indici[k + 1] - T->indici[k];
  // Only the last block can be short: if pro is two full blocks plus 10 positions, block 2 holds
  // 10 values.
  const uint64 resto = T->pro - k * BLOCCO_POSIZIONI;
  *valori = (uint32)(resto < BLOCCO_POSIZIONI ? resto : BLOCCO_POSIZIONI);
  return true;
}

// Lookups turn the number back into an element of TABLE_TOTAL_BASES, so tb should be the element
// at NUM_TOTAL_BASES. False leaves the registry unchanged.
bool TarnoTotal_add(TarnoTotalBase* tb, const char* NOME) {
  char A[64] = {};
  std::strncpy(A, NOME, 63);
  if (A[0] == 'K' || A[0] == 'k') un_windows(A);
  if (A[0] == '.') return false;
  uint8 code[4];
  CodiciDi(A, code);
  if (TotalBaseTable[code[0]][code[1]][code[2]][code[3]] != -1) return false;
  for (int i = 0; i < 4; i++)
    if (A[i] == '0') A[i] = 0;
  A[4] = 0;
  if (RegistroPieno(NOME)) return false;
  int lettere = (int)std::strlen(A);
  // The directory is named after the number of men, kings included: "QRr" goes to 5, and a name
  // without letters still goes to 3.
  int uomini = std::max(3, 2 + lettere);
  char lungo[16];
  nome_lungo(A, lungo);
  TarnoMessage("Adding TarnoTotalBase #%d %s\n", NUM_TOTAL_BASES, lungo);
  std::snprintf(tb->DIR_NOME, sizeof(tb->DIR_NOME), "%.1000s/%d/", TOTAL_BASE_DIRECTORY, uomini);
  std::snprintf(tb->string, sizeof(tb->string), "%s", lungo);
  // Fills the codes p that ScriviOrdinamenti reads next, as well as pro, which the index check
  // needs.
  TarnoTotal_forma(tb, A);
  tb->num = NUM_TOTAL_BASES;
  ScriviOrdinamenti(tb->p, tb->num);
  NUM_TOTAL_BASES++;
  return true;
}

bool TarnoTotal_registro(const char* nome) {
  if (VoceDi(nome) != -1 || RegistroPieno(nome)) return false;
  TarnoTotalBase* T = &TABLE_TOTAL_BASES[NUM_TOTAL_BASES];
  T->TYPE = 5;
  if (!TarnoTotal_add(T, nome)) return false;

  char percorso[1200];
  std::snprintf(percorso, sizeof(percorso), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO, T->string);
  if (!LeggiIndice(T, percorso)) {
    Ritira(T);
    return false;
  }
  T->Fdata = nullptr;
  // Skipping the first character of the prefix turns the index name "iCOMP." into the data name
  // "COMP.".
  std::snprintf(percorso, sizeof(percorso), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  unsigned long long lunghezza = 0;
  if (!tarno_regolare(percorso, &lunghezza)) {
    if (STAT(percorso) != 0) TarnoMessage("STAT failed %s\n", percorso);
    Ritira(T);
    return false;
  }
  // The last offset is the end of the last block, so a shorter data file cannot hold them all; a
  // longer one is accepted.
  uint64 fine = TarnoTotal_offset(T, T->num_indici - 1);
  if (fine > (uint64)lunghezza) {
    TarnoMessage("DATA damaged %s: blocks end at %llu, the file has %llu bytes\n", percorso,
                 (unsigned long long)fine, lunghezza);
    Ritira(T);
    return false;
  }
  return true;
}

sint32 TarnoTotal_scop(const char* NOME) {
  sint32 v = VoceDi(NOME);
  return v == -1 ? -1 : (v & 0xffff);
}

void TarnoTotal_sott(const char* NOME) {
  sint32 n = TarnoTotal_scop(NOME);
  if (n >= 0 && n < NUM_TOTAL_BASES) Ritira(&TABLE_TOTAL_BASES[n]);
}

void TarnoTotal_ritira(TarnoTotalBase* T) { Ritira(T); }

// Directory A supplies only the names; the files are opened under TOTAL_BASE_DIRECTORY. Numbers
// follow the order in which readdir returns entries, so they may differ between machines. A base
// that fails to register does not stop the scan.
void GetTotalBase(const char* A) {
  TarnoMessage("Reading directory %s\n", A);
  DIR* D = opendir(A);
  if (!D) {
    TarnoMessage("Directory %s not found\n", A);
    return;
  }
  while (struct dirent* e = readdir(D))
    if (!std::strncmp(e->d_name, "iCOMP.", 6) || !std::strncmp(e->d_name, "icomp.", 6))
      TarnoTotal_registro(e->d_name + 6);
  closedir(D);
}

sint32 STAT(const char* filename) {
  struct stat st;
  return stat(filename, &st) == 0 ? 0 : -1;
}

bool TarnoTotal_scrivi_indice(const char* percorso, const uint32* indici, uint32 N) {
  FILE* F = std::fopen(percorso, "wb");
  if (!F) return false;
  // Word 1 is 0x50010000, which LeggiIndice splits into BLOCCO_PRO 65536 and uBWT 5. Word 0 is
  // replaced by the magic bytes. N counts the offsets, including the final end offset.
  uint32 testa[4] = {0, 65536 | 5u << 28, 0, N};
  uint8 b[16];
  std::memcpy(b, INDICE_MAGICO, 4);
  for (int w = 1; w < 4; w++)
    for (int i = 0; i < 4; i++) b[4 * w + i] = (uint8)(testa[w] >> (8 * i));
  bool ok = std::fwrite(b, 1, 16, F) == 16;
  for (uint32 k = 0; ok && k < N; k++) {
    uint8 e[4] = {(uint8)indici[k], (uint8)(indici[k] >> 8), (uint8)(indici[k] >> 16), (uint8)(indici[k] >> 24)};
    ok = std::fwrite(e, 1, 4, F) == 4;
  }
  // fclose comes first so that the file is closed even after a failed write, and its own result
  // counts because buffered bytes may only be written then. A failure leaves the partial file in
  // place.
  return std::fclose(F) == 0 && ok;
}

void TarnoTotal_svuota() {
  // Records past NUM_TOTAL_BASES were never entered and hold nothing.
  for (int i = 0; i < NUM_TOTAL_BASES; i++) {
    TarnoTotalBase* T = &TABLE_TOTAL_BASES[i];
    if (T->Fdata) std::fclose(T->Fdata);
    std::free(T->indici);
    std::memset(T, 0, sizeof(*T));
  }
  NUM_TOTAL_BASES = 0;
  // Bytes of 0xff make each 32-bit entry -1, the mark for no base.
  std::memset(TotalBaseTable, 0xff, sizeof(TotalBaseTable));
  TarnoCache::svuota();
}
