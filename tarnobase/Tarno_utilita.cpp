// Base names, the shape of a base and the position number of a position.
#include <cctype>
#include <cstring>
#include <utility>

#include "TarnoTotalBase.h"
#include "Tarno_iniz.h"
#include "board.h"

const uint8 RIMAP[16] = {0, 1, 2, 3, 4, 4, 6, 7, 8, 9, 10, 11, 12, 12, 14, 15};

namespace {

const char ALFABETO[] = "QRBNPqrbnp";
const char ALFABETO_LUNGO[] = "KQRBNP";

int Posizione(const char* alfabeto, char c) {
  if (c == 0) return -1;
  const char* p = std::strchr(alfabeto, c);
  return p ? (int)(p - alfabeto) : -1;
}

// Stable insertion sort of A[lo..hi) by the letters' places in the alphabet.
void OrdinaLettere(char* A, int lo, int hi, const char* alfabeto) {
  for (int i = hi - 2; i >= lo; i--)
    for (int j = i; j + 1 < hi && Posizione(alfabeto, A[j]) > Posizione(alfabeto, A[j + 1]); j++)
      std::swap(A[j], A[j + 1]);
}

// Long names only report symmetry and the number of first-side men; the
// caller's buffer is left as it is.
int CanonicoLungo(const char* A, int* simm) {
  char W[17] = {};
  for (int i = 0; i < 16 && A[i]; i++) W[i] = A[i];
  bool fine = false;
  for (int i = 0; i < 16; i++) {
    if (W[i] == '0' || W[i] == 0) fine = true;
    if (fine) W[i] = 0;
  }
  for (int i = 0; i < 16; i++) {
    W[i] = (char)std::toupper((unsigned char)W[i]);
    if (W[i] && Posizione(ALFABETO_LUNGO, W[i]) < 0) W[i] = 0;
  }
  int n = (int)std::strlen(W);
  int w = 1;
  while (w < n && W[w] != 'K') w++;
  OrdinaLettere(W, 1, w, ALFABETO_LUNGO);
  if (w + 1 < n) OrdinaLettere(W, w + 1, n, ALFABETO_LUNGO);
  if (n == 2 || (n == 4 && W[1] == W[3]) || (n == 6 && W[1] == W[4] && W[2] == W[5])) *simm = 1;
  return w;
}

bool Pedone(uint8 code) { return code == tbP || code == tbp; }

// Which same-type groups a slot layout has. Equal men always stand in
// consecutive slots, so these are the only foldings.
enum Gruppo { NESSUNO, QUATTRO, TRE_DA_0, TRE_DA_1 };
Gruppo GruppoDi(const uint8 code[4]) {
  if (code[0] && code[0] == code[1] && code[1] == code[2] && code[2] == code[3]) return QUATTRO;
  if (code[0] && code[0] == code[1] && code[1] == code[2]) return TRE_DA_0;
  if (code[1] && code[1] == code[2] && code[2] == code[3]) return TRE_DA_1;
  return NESSUNO;
}

uint64 NumeroQuattro(uint32 a, uint32 b, uint32 c, uint32 d) {
  if (STESSO4) return STESSO4[a][b][c][d];
  uint32 v[4] = {a, b, c, d};
  for (int i = 1; i < 4; i++)
    for (int j = i; j > 0 && v[j - 1] < v[j]; j--) std::swap(v[j - 1], v[j]);
  return binomiale(v[0], 4) + binomiale(v[1], 3) + binomiale(v[2], 2) + v[3];
}

// Folds the slot values x (squares, pawns counted from a2) into the in-slice
// number. False when a folded value leaves its slot's range, which only
// happens when two men of one type are given the same square.
bool Combina(const TarnoTotalBase* T, const uint8 code[4], const uint32 sq[4], uint64* ind) {
  uint64 x[4] = {sq[0], sq[1], sq[2], sq[3]};
  switch (GruppoDi(code)) {
    case QUATTRO:
      x[0] = NumeroQuattro(sq[0], sq[1], sq[2], sq[3]);
      x[1] = x[2] = x[3] = 0;
      break;
    case TRE_DA_0:
      x[0] = STESSO3[sq[0]][sq[1]][sq[2]];
      x[1] = x[2] = 0;
      break;
    case TRE_DA_1:
      x[1] = STESSO3[sq[1]][sq[2]][sq[3]];
      x[2] = x[3] = 0;
      break;
    case NESSUNO:
      for (int c = 0; c < 3; c++)
        if (code[c] && code[c] == code[c + 1]) {
          x[c] = STESSO2[x[c]][x[c + 1]];
          x[c + 1] = 0;
        }
      break;
  }
  for (int c = 0; c < 4; c++)
    if (x[c] >= T->m[c]) return false;
  *ind = ((x[0] * T->m[1] + x[1]) * T->m[2] + x[2]) * T->m[3] + x[3];
  return true;
}

// Index of a position whose side to move is Us; Us's men play the base's
// first (upper-case) side.
template <Color Us>
bool IndiceLato(type_PiSq* PiSq, int* tb, uint64* ind, uint64* Double, int* rf) {
  if (Double) *Double = ~0ULL;
  for (int i = 0; i < 4; i++)
    if (PiSq->pi[i] > 15) return false;
  const int K1 = Side<Us>::white ? PiSq->wK : PiSq->bK;
  const int K2 = Side<Us>::white ? PiSq->bK : PiSq->wK;
  if (K1 > 63 || K2 > 63) return false;
  if constexpr (!Side<Us>::white)
    for (int i = 0; i < 4; i++) PiSq->pi[i] = col_scamb[PiSq->pi[i]];
  const uint8* pi = PiSq->pi;
  sint32 v = TotalBaseTable[pi[0]][pi[1]][pi[2]][pi[3]];
  if (v == -1) return false;
  int n = v & 0xffff;
  if (n >= NUM_TOTAL_BASES) return false;
  const TarnoTotalBase* T = &TABLE_TOTAL_BASES[n];

  uint8 code[4], quadro[4];
  for (int c = 0; c < 4; c++) {
    int k = (v >> (16 + 2 * c)) & 3;
    code[c] = pi[k];
    quadro[c] = PiSq->sq[k];
    if (code[c] && quadro[c] > 63) return false;
  }

  const uint8* L;
  int r;
  bool diagonale = false;
  if (T->PEDONE) {
    // Black to move: the rank mirror turns Black's pawns into pawns moving up.
    int t = (Side<Us>::white ? 0 : 1) + (FILE_OF(K2) >= 4 ? 2 : 0);
    L = lanc_pedone[t];
    r = RE_pedone[L[K1]][L[K2]];
  } else {
    L = lanc_norm[oLANC[K1][K2]];
    r = RE_normale[L[K1]][L[K2]];
    diagonale = FILE_OF(L[K1]) == RANK_OF(L[K1]) && FILE_OF(L[K2]) == RANK_OF(L[K2]);
  }
  if (r == -1) return false;
  *rf = r;

  uint32 x[4];
  for (int c = 0; c < 4; c++) {
    if (!code[c]) {
      x[c] = 0;
    } else if (Pedone(code[c])) {
      int s = L[quadro[c]];
      if (s < 8 || s > 55) return false;  // a pawn on its first or last rank
      x[c] = s - 8;
    } else {
      x[c] = L[quadro[c]];
    }
  }
  if (!Combina(T, code, x, ind)) return false;
  *tb = n;

  if (Double && diagonale) {
    // Both kings on the diagonal: the reflected placement is the same position.
    uint32 y[4];
    for (int c = 0; c < 4; c++) y[c] = code[c] ? lanc_norm[1][x[c]] : 0;
    if (!Combina(T, code, y, Double)) *Double = ~0ULL;
  }
  return true;
}

}  // namespace

int nome_canonico(char* A, int* simm) {
  if (A[0] == 'K' || A[0] == 'k') return CanonicoLungo(A, simm);
  A[4] = 0;
  bool fine = false;
  for (int i = 0; i < 4; i++) {
    if (A[i] == '0' || A[i] == 0) fine = true;
    if (fine) A[i] = 0;
  }
  for (int i = 0; i < 4; i++)
    if (Posizione(ALFABETO, A[i]) < 0) A[i] = 0;
  if (A[0] == 0) {
    *simm = 1;
    return 0;
  }
  int n = 0;
  while (n < 4 && A[n]) n++;
  OrdinaLettere(A, 0, n, ALFABETO);
  int a[4];
  for (int i = 0; i < n; i++) a[i] = Posizione(ALFABETO, A[i]);
  if ((n == 2 && a[1] == a[0] + 5) || (n == 4 && a[2] == a[0] + 5 && a[3] == a[1] + 5)) *simm = 1;
  return n;
}

void un_windows(char* NOME) {
  char W[64] = {};
  int len = (int)strnlen(NOME, sizeof(W) - 1);
  std::memcpy(W, NOME, len);
  auto re = [](char c) { return c == 'k' || c == 'K'; };
  char out[64];
  int o = 0, i = 1;
  if (len >= 2 && re(W[1])) {
    i = 2;
  } else {
    for (; i < len && !re(W[i]); i++) out[o++] = (char)std::toupper((unsigned char)W[i]);
    if (i < len) i++;
  }
  for (; i < len; i++) out[o++] = (char)std::tolower((unsigned char)W[i]);
  std::memcpy(NOME, out, o);
  for (int j = o; j < 5; j++) NOME[j] = 0;
  NOME[o] = 0;
}

void nome_lungo(const char* corto, char* O) {
  const int lettere = (int)strnlen(corto, 4);
  char* o = O;
  *o++ = 'K';
  for (int i = 0; i < lettere; i++)
    if (std::isupper((unsigned char)corto[i])) *o++ = corto[i];
  *o++ = 'K';
  for (int i = 0; i < lettere; i++)
    if (std::islower((unsigned char)corto[i])) *o++ = (char)std::toupper((unsigned char)corto[i]);
  *o = 0;
}

int NOME_INVERSO(const char* I, char* O) {
  char B[5] = {};
  for (int i = 0; i < 4 && I[i]; i++) {
    char c = I[i];
    if (c != '0') c = std::isupper((unsigned char)c) ? (char)std::tolower((unsigned char)c) : (char)std::toupper((unsigned char)c);
    B[i] = c;
  }
  int simm = 0;
  int n = nome_canonico(B, &simm);
  std::memcpy(O, B, 5);
  return n;
}

void TarnoTotal_forma(TarnoTotalBase* tb, const char* nome) {
  uint8 code[4] = {};
  for (int i = 0; i < 4 && nome[i]; i++) code[i] = lettera_codice(nome[i]);
  // Every man after an empty slot counts as absent, as in a NUL-ended name.
  for (int i = 1; i < 4; i++)
    if (!code[i - 1]) code[i] = 0;
  uint64 r[4];
  tb->PEDONE = 0;
  for (int c = 0; c < 4; c++) {
    tb->p[c] = code[c];
    r[c] = !code[c] ? 1 : Pedone(code[c]) ? 48 : 64;
    if (Pedone(code[c])) tb->PEDONE = 1;
    tb->m[c] = r[c];
  }
  switch (GruppoDi(code)) {
    case QUATTRO:
      tb->m[0] = binomiale(r[0], 4);
      tb->m[1] = tb->m[2] = tb->m[3] = 1;
      break;
    case TRE_DA_0:
      tb->m[0] = binomiale(r[0], 3);
      tb->m[1] = tb->m[2] = 1;
      break;
    case TRE_DA_1:
      tb->m[1] = binomiale(r[1], 3);
      tb->m[2] = tb->m[3] = 1;
      break;
    case NESSUNO:
      for (int c = 0; c < 3; c++)
        if (code[c] && code[c] == code[c + 1]) {
          tb->m[c] = binomiale(r[c], 2);
          tb->m[c + 1] = 1;
        }
      break;
  }
  tb->PawnMult = tb->m[0] * tb->m[1] * tb->m[2] * tb->m[3];
  tb->pro = tb->PawnMult * (tb->PEDONE ? RE_PEDONE_NUM : RE_NORMALE_NUM);
}

bool tot_ind_ott(type_PiSq* PiSq, int* tb, uint64* ind, uint64* Double, int* re_fetta) {
  return PiSq->wtm ? IndiceLato<WHITE>(PiSq, tb, ind, Double, re_fetta)
                   : IndiceLato<BLACK>(PiSq, tb, ind, Double, re_fetta);
}

bool ott_indice(type_PiSq* PiSq, uint64* ind, uint64* Double, int* rf) {
  int tb;
  return tot_ind_ott(PiSq, &tb, ind, Double, rf);
}

bool fare_PQ(type_PiSq* PiSq, int* Value, uint64* ind, uint64* Double, int* rf) {
  *Value = 0;
  int tb;
  if (!tot_ind_ott(PiSq, &tb, ind, Double, rf)) return false;
  TarnoTotalBase* T = &TABLE_TOTAL_BASES[tb];
  *Value = tot_valu(T, (uint64)*rf * T->PawnMult + *ind);
  return *Value != 0;
}
