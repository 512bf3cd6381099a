// Triple bases: names, the registry and the loading of base files. A file is
// checked whole before its base is registered: header, length, block index and
// every block's runs must agree, so that no damaged file ever serves values.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "Tarno_apri.h"
#include "Tarno_iniz.h"
#include "Tarno_message.h"

// A record's place in this array is its number, which the lookup table stores, so records must not
// be moved while they are registered.
TarnoTripleBase TABLE_TRIPLE_BASES[MAX_TRIPLE_BASES];
sint32 NUM_TRIPLE_BASES = 0;
// Static storage starts as zeros, and an entry of 0 would mean record 0; the table must be filled
// with -1 before the first lookup or load.
sint32 TRIPLE_BASE_TABLE[16][16][16][16];
char TRIPLE_DIR[1024] = "TarnoTripleBase";

namespace {

// Running totals for the statistics line: data bytes, index entries with
// their padding, index entries read from files.
long long TOT_DATI = 0, TOT_INDICI = 0, TOT_LETTI = 0;

const char PEZZI[] = "QRBNPqrbnp";

// Short name of a file name (file form or short form) into out (8 bytes):
// one to three letters of pieces. False when it is no such name.
bool NomeCorto(const char* fnin, char* out) {
  char A[16] = {};
  if (strnlen(fnin, 16) > 15) return false;
  std::strcpy(A, fnin);
  // No piece letter is a K, so a leading K can only mean file form. It is rewritten first because
  // the length and letter tests below apply to the short form: Kwqbr becomes Qr.
  if ((A[0] == 'K' || A[0] == 'k') && !un_windows_triple(A)) return false;
  const int L = (int)std::strlen(A);
  if (L < 1 || L > 3) return false;
  for (int i = 0; i < L; i++)
    if (!std::strchr(PEZZI, A[i])) return false;
  std::memset(out, 0, 8);
  std::memcpy(out, A, L);
  return true;
}

// Codes, multipliers and name of a record from a short name.
void Forma(TarnoTripleBase* T, const char* nome) {
  std::memset(T->nome, 0, sizeof(T->nome));
  std::strncpy(T->nome, nome, 4);
  uint16 r[4];
  for (int i = 0; i < 4; i++) {
    const uint8 c = i < 4 && T->nome[i] ? lettera_codice(T->nome[i]) : 0;
    T->p[i] = (sint8)c;
    // An absent man counts as 1, which leaves the product of the multipliers unchanged; a pawn has
    // 48 squares, any other man 64.
    r[i] = !c ? 1 : (c == tbP || c == tbp) ? 48 : 64;
    T->m[i] = r[i];
  }
  const sint8* p = T->p;
  // Like men are interchangeable, so their placements count as unordered sets: three alike on 64
  // squares give 64*63*62/6 = 41664, which still fits 16 bits, and two give 2016. The whole group
  // is held in its first slot, the others get 1. Only neighbours are compared, so like letters
  // must stand together in the name.
  if (p[0] && p[0] == p[1] && p[1] == p[2]) {
    T->m[0] = (uint16)(r[0] * (r[0] - 1) * (r[0] - 2) / 6);
    T->m[1] = T->m[2] = 1;
  } else if (p[0] && p[0] == p[1]) {
    T->m[0] = (uint16)(r[0] * (r[0] - 1) / 2);
    T->m[1] = 1;
  } else if (p[1] && p[1] == p[2]) {
    T->m[1] = (uint16)(r[1] * (r[1] - 1) / 2);
    T->m[2] = 1;
  }
}

uint64 Posizioni(const TarnoTripleBase* T) {
  bool pedone = false;
  for (int i = 0; i < 4; i++) pedone |= T->p[i] == tbP || T->p[i] == tbp;
  // The cast comes first so that the whole product is computed in 64 bits.
  return (uint64)(pedone ? RE_PEDONE_NUM : RE_NORMALE_NUM) * T->m[0] * T->m[1] * T->m[2] * T->m[3];
}

// Enters record r under the six orders of its first three codes.
void Registra(int r) {
  const sint8* p = TABLE_TRIPLE_BASES[r].p;
  const int a = (uint8)p[0], b = (uint8)p[1], c = (uint8)p[2], d = (uint8)p[3];
  // 0xe4 is 11 10 01 00 in binary, the identity. For the order b, c, a below, 0xd2 is 11 01 00 10:
  // slot 0 takes looked-up piece 2, slot 1 piece 0, slot 2 piece 1. With like men some orders
  // coincide and the last write stands, which changes nothing since the swapped pieces are equal.
  TRIPLE_BASE_TABLE[a][b][c][d] = r + (0xe4 << 16);
  TRIPLE_BASE_TABLE[b][a][c][d] = r + (0xe1 << 16);
  TRIPLE_BASE_TABLE[a][c][b][d] = r + (0xd8 << 16);
  TRIPLE_BASE_TABLE[b][c][a][d] = r + (0xd2 << 16);
  TRIPLE_BASE_TABLE[c][a][b][d] = r + (0xc9 << 16);
  TRIPLE_BASE_TABLE[c][b][a][d] = r + (0xc6 << 16);
}

// The arguments arrive as long long, so fmt may use only %lld, at most three times.
void Guasto(const char* percorso, const char* fmt, long long a = 0, long long b = 0, long long c = 0) {
  char motivo[200];
  std::snprintf(motivo, sizeof(motivo), fmt, a, b, c);
  TarnoMessage("TRIPLE damaged %s: %s\n", percorso, motivo);
}

// Builds the number byte by byte, lowest first, so the host's byte order does not matter: 01 02 00
// 00 gives 513.
inline uint32 Parola32(const uint8* b) {
  return (uint32)b[0] | (uint32)b[1] << 8 | (uint32)b[2] << 16 | (uint32)b[3] << 24;
}

bool CodiceValido(int c) { return c >= 1 && c <= 3; }

// Checks the block index and every block of a multi-valued base whose header
// fields are in T; ind holds the nb entries as read. False after a message.
bool Controlla(const TarnoTripleBase* T, const uint32* ind, const char* percorso) {
  const int nb = T->nb;
  const uint64 cnt = (uint64)T->cnt;
  if ((ind[0] >> 2) != 0) {
    Guasto(percorso, "the block index starts at position %lld, not 0", ind[0] >> 2);
    return false;
  }
  // This pass must finish before the blocks are read: the next one uses the codes as subscripts of
  // wi and subtracts neighbouring positions, which would wrap if they descended. Equal positions
  // are allowed, as an all-padding last block starts at cnt.
  for (int j = 0; j < nb; j++) {
    if (!CodiceValido(ind[j] & 3)) {
      Guasto(percorso, "block index entry %lld has value code %lld", j, ind[j] & 3);
      return false;
    }
    if ((ind[j] >> 2) > cnt || (j && (ind[j] >> 2) < (ind[j - 1] >> 2))) {
      Guasto(percorso, "block index entry %lld (position %lld) is out of order", j, ind[j] >> 2);
      return false;
    }
  }
  for (int j = 0; j < nb; j++) {
    const uint64 inizio = ind[j] >> 2, fine = j + 1 < nb ? ind[j + 1] >> 2 : cnt;
    uint64 somma = 0;
    int ultimo = T->wi[ind[j] & 3], taglio;
    triple_blocco(T->data + (size_t)j * T->prop_ind, T->prop_ind, ultimo,
                  [&](int s, uint64 len, bool singolo, int) {
                    // A singleton token also covers the one position before its run, so length 5
                    // there accounts for 6 positions.
                    somma += len + (singolo ? 1 : 0);
                    ultimo = s;
                    return true;
                  },
                  &taglio);
    // Example of a cut: a run of 100 whose token starts in the block's last byte keeps only its
    // low 5 bits, 4. The missing 96 is a multiple of 32 and passes; a difference of 90 would not.
    const uint64 attese = fine - inizio;
    // A run whose length bytes were cut at the block's end keeps its low bits.
    const bool ok = taglio ? taglio < 40 && somma < attese && ((attese - somma) & ((1ULL << taglio) - 1)) == 0
                           : somma == attese;
    if (!ok) {
      Guasto(percorso, "block %lld has runs of %lld positions, its index gives %lld", j, (long long)somma,
             (long long)attese);
      return false;
    }
    // The last block is exempt: its zero padding decodes as runs of length 0, which add no
    // positions but still switch the state.
    if (j + 1 < nb && T->w[ultimo] != (ind[j + 1] & 3)) {
      Guasto(percorso, "block %lld ends with value code %lld, the next block starts with %lld", j, T->w[ultimo],
             ind[j + 1] & 3);
      return false;
    }
  }
  return true;
}

// Reads and checks a multi-valued base from F (header already in testa) into T.
bool LeggiBase(TarnoTripleBase* T, FILE* F, const uint8* testa, uint64 lunghezza, const char* percorso) {
  const int L = (int)std::strlen(T->nome);
  const int prop = testa[12] | testa[13] << 8;
  const uint32 by = Parola32(testa + 4), cnt = Parola32(testa + 8);
  const int attesa = L == 3 ? 64 : 16;
  if (testa[3] || testa[14] || testa[15]) {
    Guasto(percorso, "reserved header bytes are not 0");
    return false;
  }
  if (prop != attesa) {
    Guasto(percorso, "block size %lld, a base of %lld men has %lld", prop, L + 2, attesa);
    return false;
  }
  // Excluding 0 guarantees at least one block, hence an ind[0] to check; the upper bound keeps by
  // within the signed field of the record.
  if (by == 0 || by % prop || by > 0x7fffffffu) {
    Guasto(percorso, "token data of %lld bytes, not a multiple of the block size %lld", by, prop);
    return false;
  }
  const uint64 pos = Posizioni(T);
  if (cnt != pos) {
    Guasto(percorso, "%lld positions, the material has %lld", cnt, (long long)pos);
    return false;
  }
  // The exact length is required before anything is allocated, so a truncated file or one with
  // extra bytes stops here.
  const uint64 nb = by / prop, totale = 16 + 4 * nb + by;
  if (lunghezza != totale) {
    Guasto(percorso, "the file has %lld bytes, header, index and data make %lld", (long long)lunghezza,
           (long long)totale);
    return false;
  }
  T->prop_ind = prop;
  T->by = (sint32)by;
  T->cnt = (sint32)cnt;
  T->nb = (sint32)nb;
  uint64 lun = 2;
  T->bs = -1;
  // The length is the power of two strictly above nb, so at least one padding entry follows the
  // real ones. With nb = 5, k is 2, lun 8 and bs 1; nb = 4 also gives 8.
  if (nb > 1) {
    int k = 63 - __builtin_clzll(nb);
    lun = 1ULL << (k + 1);
    T->bs = k - 1;
  }
  std::vector<uint8> grezzo(4 * nb);
  T->ind = (sint32*)std::malloc(sizeof(sint32) * lun);
  T->data = (uint8*)std::malloc(by);
  // Whichever buffer was obtained stays in T; load_triple releases it through Libera after a false
  // return.
  if (!T->ind || !T->data) {
    Guasto(percorso, "not enough memory for %lld bytes", (long long)(by + 4 * lun));
    return false;
  }
  if (std::fread(grezzo.data(), 1, grezzo.size(), F) != grezzo.size() || std::fread(T->data, 1, by, F) != by) {
    Guasto(percorso, "read failed");
    return false;
  }
  std::vector<uint32> ind(nb);
  for (uint64 j = 0; j < nb; j++) ind[j] = Parola32(&grezzo[4 * j]);
  if (!Controlla(T, ind.data(), percorso)) return false;
  // Padding entries carry cnt as their position, above every valid position number, so the padded
  // index stays in ascending order.
  for (uint64 j = 0; j < lun; j++) T->ind[j] = j < nb ? (sint32)ind[j] : (sint32)(cnt << 2);
  T->index = (sint32)(lun - 1);
  // The totals change only after every check has passed, so a rejected file leaves them as they
  // were.
  TOT_DATI += by;
  TOT_INDICI += (long long)lun;
  TOT_LETTI += (long long)nb;
  return true;
}

void Libera(TarnoTripleBase* T) {
  std::free(T->data);
  std::free(T->ind);
  // Zeroing also clears the pointers, so a record already withdrawn can go through here again in
  // CleanupTriple.
  std::memset(T, 0, sizeof(*T));
}

}  // namespace

bool un_windows_triple(char* I) {
  const int len = (int)strnlen(I, 16);
  // A K and two characters per man make the length 3, 5 or 7.
  if ((I[0] != 'K' && I[0] != 'k') || len < 3 || len > 7 || len % 2 == 0) return false;
  char out[4] = {};
  for (int i = 0; 2 * i + 2 < len; i++) {
    const char lato = (char)std::tolower((unsigned char)I[2 * i + 1]);
    const char pezzo = (char)std::tolower((unsigned char)I[2 * i + 2]);
    if ((lato != 'w' && lato != 'b') || !std::strchr("qrbnp", pezzo) || !pezzo) return false;
    out[i] = lato == 'w' ? (char)std::toupper((unsigned char)pezzo) : pezzo;
  }
  // The result is shorter than the input, so the old characters are cleared first and the zeros
  // left over end the string.
  std::memset(I, 0, len);
  std::memcpy(I, out, len / 2);
  return true;
}

uint64 triple_posizioni(const char* nome) {
  char N[8];
  if (!NomeCorto(nome, N)) return 0;
  // A scratch record that is never registered; Posizioni reads just the p and m that Forma sets.
  TarnoTripleBase T;
  Forma(&T, N);
  return Posizioni(&T);
}

void INIT_TRIPLE_BASE() { CleanupTriple(); }

void tarno_triple_utilita(TarnoTripleBase* triple, const char* iNOME) {
  char N[8] = {};
  if (!NomeCorto(iNOME, N)) return;
  Forma(triple, N);
  // The record number is the pointer's distance from the table's start, so triple must point into
  // TABLE_TRIPLE_BASES.
  Registra((int)(triple - TABLE_TRIPLE_BASES));
}

TarnoTripleBase* cog_triple(const char* I) {
  if (std::isdigit((unsigned char)I[0])) {
    const int r = std::atoi(I);
    // A withdrawn base still has its number, so this can return a zeroed record.
    return r < NUM_TRIPLE_BASES ? &TABLE_TRIPLE_BASES[r] : nullptr;
  }
  uint8 c[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && I[i]; i++) c[i] = lettera_codice(I[i]);
  const sint32 e = TRIPLE_BASE_TABLE[c[0]][c[1]][c[2]][c[3]];
  // The test for -1 precedes the mask, which would turn it into 65535; the mask drops the slot
  // permutation.
  return e == -1 ? nullptr : &TABLE_TRIPLE_BASES[e & 0xffff];
}

bool load_triple(const char* fnin) {
  char nome[8];
  if (!NomeCorto(fnin, nome)) {
    TarnoMessage("TRIPLE.%.40s: not the name of a triple base\n", fnin);
    return false;
  }
  char percorso[1200];
  // The subdirectory counts the kings too: Qr is looked for under 4.
  std::snprintf(percorso, sizeof(percorso), "%.1000s/%d/%s%s", TRIPLE_DIR, (int)std::strlen(nome) + 2, "TRIPLE.",
                fnin);
  TarnoApertura esito;
  FILE* F = tarno_fopen(percorso, &esito);
  if (!F) {
    if (esito == TarnoApertura::MANCANTE) TarnoMessage("No file %s\n", percorso);
    return false;
  }
  // A material met twice (the same file seen from two directories) keeps its first copy.
  if (cog_triple(nome)) {
    std::fclose(F);
    return false;
  }
  if (NUM_TRIPLE_BASES >= MAX_TRIPLE_BASES) {
    TarnoMessage("TarnoTripleBase registry full (%d bases), %s not loaded\n", MAX_TRIPLE_BASES, percorso);
    std::fclose(F);
    return false;
  }
  struct stat st;
  const uint64 lunghezza = fstat(fileno(F), &st) == 0 ? (uint64)st.st_size : 0;
  uint8 testa[16] = {};
  const size_t letti = std::fread(testa, 1, std::min<uint64>(lunghezza, 16), F);
  // The record is filled in place, but no table entry names it until Registra runs, so a failed
  // load only has to clear it.
  TarnoTripleBase* T = &TABLE_TRIPLE_BASES[NUM_TRIPLE_BASES];
  std::memset(T, 0, sizeof(*T));
  Forma(T, nome);
  bool ok = false;
  if (letti < 2 || letti != std::min<uint64>(lunghezza, 16)) {
    Guasto(percorso, "%lld bytes, shorter than any triple base", (long long)lunghezza);
  } else if (!CodiceValido(testa[0])) {
    Guasto(percorso, "value code %lld of state 1 is not 1 to 3", testa[0]);
  } else if (testa[1] == 0) {
    // A zero second byte marks a base with one value everywhere: the bytes 2 0 make every position
    // a draw. Such a record has no data or index, and w[2] stays 0 as its mark.
    if (lunghezza != 2)
      Guasto(percorso, "a base of a single value has 2 bytes, the file has %lld", (long long)lunghezza);
    else
      ok = true;
    T->w[1] = testa[0];
  } else if (lunghezza < 16) {
    Guasto(percorso, "%lld bytes, shorter than the header", (long long)lunghezza);
  } else if (!CodiceValido(testa[1]) || !CodiceValido(testa[2]) || testa[0] == testa[1] || testa[0] == testa[2] ||
             testa[1] == testa[2]) {
    Guasto(percorso, "value codes %lld %lld %lld are not 1, 2, 3 in some order", testa[0], testa[1], testa[2]);
  } else {
    for (int s = 1; s <= 3; s++) {
      T->w[s] = testa[s - 1];
      T->wi[T->w[s]] = (uint8)s;
    }
    ok = LeggiBase(T, F, testa, lunghezza, percorso);
  }
  std::fclose(F);
  if (!ok) {
    Libera(T);
    return false;
  }
  Registra(NUM_TRIPLE_BASES);
  NUM_TRIPLE_BASES++;
  return true;
}

void GetTripleBase(const char* dir) {
  TarnoMessage("Reading directory %s\n", dir);
  DIR* D = opendir(dir);
  if (!D) {
    TarnoMessage("Directory %s not found\n", dir);
    return;
  }
  std::vector<std::string> nomi;
  while (struct dirent* e = readdir(D))
    if (!std::strncmp(e->d_name, "TRIPLE.", 7) || !std::strncmp(e->d_name, "triple.", 7)) nomi.push_back(e->d_name + 7);
  closedir(D);
  // Directory order is arbitrary; sorted, a run loads the same bases every time.
  std::sort(nomi.begin(), nomi.end());
  // Only the names come from dir; load_triple builds each path from TRIPLE_DIR and the number of
  // men. A failed load does not stop the rest.
  for (const std::string& n : nomi) load_triple(n.c_str());
}

void CleanupTriple() {
  for (int i = 0; i < NUM_TRIPLE_BASES; i++) Libera(&TABLE_TRIPLE_BASES[i]);
  // Bytes of 0xff make every 32-bit entry -1.
  std::memset(TRIPLE_BASE_TABLE, 0xff, sizeof(TRIPLE_BASE_TABLE));
  NUM_TRIPLE_BASES = 0;
  TOT_DATI = TOT_INDICI = TOT_LETTI = 0;
}

void triple_ritira(const char* nome) {
  TarnoTripleBase* T = cog_triple(nome);
  if (!T || std::isdigit((unsigned char)nome[0])) return;
  const int r = (int)(T - TABLE_TRIPLE_BASES);
  // The base is entered under up to six orders, so the whole table is searched for its number.
  for (auto& a : TRIPLE_BASE_TABLE)
    for (auto& b : a)
      for (auto& c : b)
        for (sint32& e : c)
          if (e != -1 && (e & 0xffff) == r) e = -1;
  // Only multi-valued bases were added to the totals; the subtraction must precede Libera, which
  // zeroes these fields.
  if (T->w[2]) {
    TOT_DATI -= T->by;
    TOT_INDICI -= T->index + 1;
    TOT_LETTI -= T->nb;
  }
  Libera(T);
}

void triple_statistica() {
  // Index entries take four bytes each, and the 1 makes up for the fractions dropped. Withdrawn
  // records still count in NUM_TRIPLE_BASES.
  const int mb = NUM_TRIPLE_BASES / 256 + 1 + (int)((TOT_DATI + 4 * TOT_INDICI) >> 20);
  TarnoMessage("%d TarnoTripleBases (%dmb): %lld data %lld+%lld indici\n", NUM_TRIPLE_BASES, mb, TOT_DATI, TOT_INDICI,
              TOT_LETTI);
}
