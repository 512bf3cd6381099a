// The triple-base builder. Every position of the material (White to move) gets
// its win/draw/loss code from the total bases, except where the probe finds the
// value by itself (a capture or promotion that reaches it, an illegal or
// unknown position, five men in check): those continue the current run, so
// that runs grow long. The codes are then written as run-length tokens.
#include "TarnoTripleBuild.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "TarnoTotalBase.h"
#include "TarnoTotalBaseScore.h"
#include "Tarno_argomenti.h"
#include "Tarno_gen.h"
#include "Tarno_iniz.h"
#include "Tarno_mfa.h"

namespace {

inline int Codice(const uint8* t, uint64 i) { return (t[i >> 2] >> (2 * (i & 3))) & 3; }

const char PEZZI[] = "QRBNPqrbnp";

// The name written as a file name: K, then w or b and the lower-case letter of
// each man (QRr gives Kwqwrbr).
void FormaFile(const char* nome, char* out) {
  int o = 0;
  out[o++] = 'K';
  for (int i = 0; nome[i] && i < 3; i++) {
    const unsigned char c = (unsigned char)nome[i];
    out[o++] = std::isupper(c) ? 'w' : 'b';
    out[o++] = (char)std::tolower(c);
  }
  out[o] = 0;
}

// A dependency: present (the empty name is the bare kings, which the probe
// answers by itself), built first when B is set, or missing.
bool Dipende(const char* X, uint8 B) {
  if (!X[0] || cog_triple(X)) return true;
  if (!B) {
    std::printf("Needed dependency %s unavailable\n", X);
    std::fflush(stdout);
    return false;
  }
  std::printf("Recursing %s\n", X);
  std::fflush(stdout);
  return triple_disposto(X, B);
}

// The enumeration of a slot: the table of its piece code.
const sint8* Enumerazione(int code) {
  switch (code) {
    case 0: return ENUM0;
    case tbP: return ENUM_BI_PED;
    case tbp: return ENUM_NE_PED;
    case tbB:
    case tbb: return ENUM_ALF;
    default: return ENUMn;
  }
}

struct Statistiche {
  sint32 mal = 0, sc = 0, catV = 0, catP = 0, rip = 0, TTB = 0, pb = 0, mosse = 0;
};

// The code to store for the placement now on the board (White to move, men
// pezzi[i] on quadri[i], codes 0 for none): the position rule.
int Regola(typePOS* P, const int pezzi[3], const int quadri[3], int prev, sint32 C[4], Statistiche& S) {
  std::memset(P->bitboard, 0, sizeof(P->bitboard));
  P->OccupiedBW = P->OccupiedL90 = P->OccupiedL45 = P->OccupiedR45 = 0;
  auto metti = [P](int s, int piece) {
    P->bitboard[piece] |= SqSet[s];
    P->bitboard[piece & 8] |= SqSet[s];
    OccupancySet(P, s);
  };
  metti(P->wKsq, wEnumK);
  metti(P->bKsq, bEnumK);
  bool urto = false;
  int quanti = 0, codici[3] = {0, 0, 0};
  for (int i = 0; i < 3; i++) {
    if (!pezzi[i]) continue;
    const int s = quadri[i];
    int piece = pezzi[i];
    if ((piece & 7) == tbB && (DARK & SqSet[s])) piece++;
    codici[i] = piece;
    urto |= (P->OccupiedBW & SqSet[s]) != 0;
    metti(s, piece);
    quanti++;
  }
  if (quanti == 3 && Attacca<BLACK>(P, P->wKsq)) {
    S.sc++;
    return prev;
  }
  if (urto || Attacca<WHITE>(P, P->bKsq)) {
    S.mal++;
    return prev;
  }
  for (int i = 0; i < 3; i++)
    if (codici[i]) P->sq[quadri[i]] = (uint8)codici[i];
  struct Pulisci {
    typePOS* P;
    const int *c, *q;
    ~Pulisci() {
      for (int i = 0; i < 3; i++)
        if (c[i]) P->sq[q[i]] = 0;
    }
  } pulisci{P, codici, quadri};

  int v;
  if (!TarnoTotalBaseScore(P, &v) || v == 0) {
    S.mal++;
    return prev;
  }
  const int d = v < 3 ? v : 3;
  if (d == prev) {
    C[d]++;
    S.rip++;
    return prev;
  }
  uint32 lista[256];
  const uint32* fine = GenCapturesTotal(P, lista, ~0ULL);
  for (const uint32* m = lista; m < fine; m++) {
    MakeWhite(P, *m);
    int w = 0;
    bool valore = false;
    if (!Attacca<BLACK>(P, P->wKsq)) {
      valore = TarnoTotalBaseScore(P, &w) && w != 0;
      if (valore) S.pb++;
    }
    S.mosse++;
    UndoWhite(P, *m);
    if (!valore) continue;
    if (w >= 3) {
      S.catV++;
      return prev;
    }
    if (w == 2 && d == 2 && (prev == 2 || prev == 3)) {
      S.catP++;
      return prev;
    }
  }
  C[d]++;
  S.TTB++;
  return d;
}

bool ScriviFile(const char* percorso, const uint8* dati, size_t n) {
  char tmp[1300];
  std::snprintf(tmp, sizeof(tmp), "%s.tmp", percorso);
  errno = 0;
  FILE* F = std::fopen(tmp, "wb");
  bool ok = F && std::fwrite(dati, 1, n, F) == n;
  if (F) ok = std::fclose(F) == 0 && ok;
  ok = ok && std::rename(tmp, percorso) == 0;
  if (!ok) {
    std::printf("Cannot write %s: %s\n", percorso, std::strerror(errno ? errno : EIO));
    std::fflush(stdout);
    std::remove(tmp);
  }
  return ok;
}

// Writes the file of a base with at least two values from its code table.
bool rle(const uint8* b, uint64 c, const char* NOME, const uint8 w[4], int blocco) {
  const std::vector<uint8> file = triple_codifica(b, c, w, blocco);
  return ScriviFile(NOME, file.data(), file.size());
}

}  // namespace

void simmetria(const char* C, char* SIM) {
  int i = 0;
  for (; C[i]; i++) SIM[i] = (char)(C[i] ^ 0x20);
  SIM[i] = 0;
}

bool TripleBaseMake(typePOS* POSITION, int PEZZO1, int PEZZO2, int PEZZO3, const char* inome_file) {
  char nome_file[8];
  FormaFile(inome_file, nome_file);
  std::printf("TarnoTriple_fare %s\n", nome_file);
  std::fflush(stdout);
  if (TarnoTotal_scop(inome_file) == -1) {
    std::printf("Needed total base %s unavailable\n", inome_file);
    std::fflush(stdout);
    return false;
  }
  const int pezzi[3] = {PEZZO1, PEZZO2, PEZZO3};
  const int quanti = (PEZZO1 != 0) + (PEZZO2 != 0) + (PEZZO3 != 0);
  bool pedoni = false;
  for (int p : pezzi) pedoni |= p == tbP || p == tbp;
  const uint16* inverso = pedoni ? inverso_pedone_re : inverso_normale_re;
  const int coppie = pedoni ? RE_PEDONE_NUM : RE_NORMALE_NUM;
  sint32 C[4] = {0, 0, 0, 0};
  POSITION->wtm = 1;
  typeDYNAMIC* D = POSITION->DYN;
  D->oo = D->reversible = D->ep = D->cp = 0;
  const sint8* E[3] = {Enumerazione(PEZZO1), Enumerazione(PEZZO2), Enumerazione(PEZZO3)};
  const uint64 totale = triple_posizioni(inome_file);
  std::unique_ptr<uint8[]> tabella(new (std::nothrow) uint8[totale / 4 + 1]());
  if (!totale || !tabella) {
    std::printf("Not enough memory to build %s\n", nome_file);
    std::fflush(stdout);
    return false;
  }
  std::memset(POSITION->sq, 0, sizeof(POSITION->sq));

  Statistiche S;
  int prev = 0;
  uint64 n = 0;
  for (int k = 0; k < coppie; k++) {
    const int wK = inverso[k] >> 6, bK = inverso[k] & 63;
    if (quanti == 3 && k % 16 == 0) {
      std::printf("%c%c %c%c %d %d\n", 'a' + FILE_OF(wK), '1' + RANK_OF(wK), 'a' + FILE_OF(bK), '1' + RANK_OF(bK),
                  (int)n, k);
      std::fflush(stdout);
    }
    POSITION->wKsq = (uint8)wK;
    POSITION->bKsq = (uint8)bK;
    POSITION->sq[wK] = wEnumK;
    POSITION->sq[bK] = bEnumK;
    int quadri[3];
    for (int a = 0; E[0][a] != -1; a++) {
      quadri[0] = E[0][a];
      for (int b = 0; E[1][b] != -1; b++) {
        if (PEZZO1 && PEZZO1 == PEZZO2 && b >= a) continue;
        quadri[1] = E[1][b];
        for (int c = 0; E[2][c] != -1; c++) {
          if (PEZZO2 && PEZZO2 == PEZZO3 && c >= b) continue;
          quadri[2] = E[2][c];
          if (n >= totale) {
            std::printf("MALATO %s: more positions than %llu\n", nome_file, (unsigned long long)totale);
            std::exit(1);
          }
          const int v = Regola(POSITION, pezzi, quadri, prev, C, S);
          if (v) tabella[n >> 2] |= (uint8)(v << (2 * (n & 3)));
          prev = v;
          n++;
        }
      }
    }
    POSITION->sq[wK] = POSITION->sq[bK] = 0;
  }
  const sint32 somma = S.mal + S.sc + S.catV + S.catP + S.rip + S.TTB;
  std::printf("s%d 210:%d/%d/%d\nmal:%d sc:%d cat:%d/%d rip:%d TTB:%d\ntot:%d/%d pb:%d/%d\n", C[0], C[1], C[2], C[3],
              S.mal, S.sc, S.catV, S.catP, S.rip, S.TTB, somma, (int)n, S.pb, S.mosse);
  std::fflush(stdout);
  if (n != totale) {
    std::printf("MALATO %s: %llu positions, the material has %llu\n", nome_file, (unsigned long long)n,
                (unsigned long long)totale);
    std::exit(1);
  }

  // Positions before the first one with a value take its code.
  uint64 primo = 0;
  while (primo < n && !Codice(tabella.get(), primo)) primo++;
  if (primo == n) {
    std::printf("No position of %s has a value: is its total base there?\n", nome_file);
    std::fflush(stdout);
    return false;
  }
  const int c0 = Codice(tabella.get(), primo);
  for (uint64 i = 0; i < primo; i++) tabella[i >> 2] |= (uint8)(c0 << (2 * (i & 3)));

  uint8 w[4];
  triple_ordine(C, w);
  const int blocco = std::strlen(nome_file) == 7 ? 64 : 16;
  char cartella[1100], percorso[1200];
  std::snprintf(cartella, sizeof(cartella), "%.1000s/%d", TRIPLE_DIR, quanti + 2);
  std::snprintf(percorso, sizeof(percorso), "%s/%s%s", cartella, "TRIPLE.", nome_file);
  if (!crea_cartella(TRIPLE_DIR) || !crea_cartella(cartella)) return false;
  bool ok;
  if (C[w[2]] == 0) {
    const uint8 due[2] = {w[1], 0};
    ok = ScriviFile(percorso, due, 2);
  } else {
    ok = rle(tabella.get(), n, percorso, w, blocco);
  }
  tabella.reset();
  if (!ok) return false;
  char nome[8];
  std::snprintf(nome, sizeof(nome), "%s", inome_file);
  triple_ritira(nome);
  return load_triple(nome_file);
}

bool triple_disposto(const char* II, uint8 B) {
  char dato[16] = {};
  std::snprintf(dato, sizeof(dato), "%s", II);
  bool buono = std::strlen(II) < sizeof(dato);
  if (buono && (dato[0] == 'K' || dato[0] == 'k')) {
    // The file form (Kwrwpbr), or the long form the total bases are named by (KRPKR).
    char lungo[16];
    std::memcpy(lungo, dato, sizeof(lungo));
    buono = un_windows_triple(dato);
    if (!buono && nome_valido(lungo)) {
      std::memcpy(dato, lungo, sizeof(dato));
      un_windows(dato);
      buono = true;
    }
  }
  const int L = (int)std::strlen(dato);
  buono = buono && L >= 1 && L <= 3;
  for (int i = 0; buono && i < L; i++) buono = std::strchr(PEZZI, dato[i]) != nullptr;
  if (!buono) {
    std::printf("Not a triple-base name: %s\n", II);
    std::fflush(stdout);
    return false;
  }
  char N[8] = {};
  std::memcpy(N, dato, 4);
  int simm = 0;
  const int m = nome_canonico(N, &simm);

  char X[8], Y[8];
  for (int i = 0; i < m; i++) {
    if (N[i] != 'P') continue;
    for (const char* c = "QRBN"; *c; c++) {
      std::memcpy(X, N, sizeof(X));
      X[i] = *c;
      simmetria(X, Y);
      if (!Dipende(X, B) || !Dipende(Y, B)) return false;
    }
  }
  for (int i = 0; i < m; i++) {
    if (N[i] != 'p') continue;
    for (const char* c = "qrbn"; *c; c++) {
      std::memcpy(X, N, sizeof(X));
      X[i] = *c;
      if (!Dipende(X, B)) return false;
    }
  }
  // A capture leaves the other side to move: the probe looks the smaller
  // material up with the colours exchanged, so that base is needed as well.
  for (int i = 0; i < m; i++) {
    std::memcpy(X, N, sizeof(X));
    X[i] = N[m - 1];
    X[m - 1] = 0;
    simmetria(X, Y);
    if (!Dipende(X, B) || !Dipende(Y, B)) return false;
  }

  int P[3] = {0, 0, 0};
  for (int i = 0; i < L; i++) P[i] = lettera_codice(dato[i]);
  std::unique_ptr<typeDYNAMIC[]> pila(new (std::nothrow) typeDYNAMIC[MAX_STACK]());
  std::unique_ptr<typePOS> pos(new (std::nothrow) typePOS());
  if (!pila || !pos) {
    std::printf("Not enough memory to build %s\n", II);
    std::fflush(stdout);
    return false;
  }
  pos->DYN = pos->DYN_ROOT = pila.get();
  return TripleBaseMake(pos.get(), P[0], P[1], P[2], dato);
}
