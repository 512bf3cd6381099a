// Decoders of the compressed tablebase block: Huffman, MTF, inverse BWT, RLE.
#include "Tarno_decomp.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

bool TarnoDecompFatal = false;

uint32_t bits_leggi(bitstring& B, int n) {
  uint32_t v = 0;
  for (int got = 0; got < n;) {
    int take = 8 - B.bit;
    if (take > n - got) take = n - got;
    uint32_t chunk = (uint32_t(B.data[B.byte]) >> B.bit) & ((1u << take) - 1);
    v |= chunk << got;
    got += take;
    B.bit += take;
    if (B.bit == 8) {
      B.bit = 0;
      B.byte++;
    }
  }
  return v;
}

namespace {

// Huffman lookup structure: pages of 256 entries, page 0 indexed by the next
// 8 bits of input, deeper pages by bits 8-15 and 16-23. An entry is 0 when no
// code reaches it, a leaf (code length << 8 | value) or PAGINA | page number.
constexpr uint32_t PAGINA = 1u << 16;
constexpr int PAGINE_MAX = 256;  // 65536 entries in all

struct PilaHuffman {
  uint32_t e[PAGINE_MAX][256];
  int pagine;
};

thread_local PilaHuffman pila;

// Enters the S codes (code[i] holds its first bit in bit 0) into the lookup
// structure. False when they are not a prefix code or do not fit.
bool pila_fare(const uint32_t* code, const int* lun, const int* val, int S) {
  memset(pila.e[0], 0, sizeof pila.e[0]);
  pila.pagine = 1;
  for (int i = 0; i < S; i++) {
    uint32_t c = code[i];
    int rem = lun[i];
    int p = 0;
    while (rem > 8) {
      uint32_t& ent = pila.e[p][c & 0xFF];
      if (ent == 0) {
        if (pila.pagine == PAGINE_MAX) return false;
        memset(pila.e[pila.pagine], 0, sizeof pila.e[0]);
        ent = PAGINA | uint32_t(pila.pagine);
        p = pila.pagine++;
      } else if (ent < PAGINA) {
        return false;  // a shorter code is a prefix of this one
      } else {
        p = int(ent & 0xFFFF);
      }
      c >>= 8;
      rem -= 8;
    }
    uint32_t foglia = uint32_t(lun[i]) << 8 | uint32_t(val[i]);
    for (uint32_t idx = c; idx < 256; idx += 1u << rem) {
      if (pila.e[p][idx] != 0) return false;  // collides with another code
      pila.e[p][idx] = foglia;
    }
  }
  return true;
}

// Reads the symbols of the data bytes D[0..dl) through the lookup structure.
struct LettoreCodici {
  const unsigned char* D;
  int dl;
  uint64_t buf = 0;
  int nb = 0;   // valid bits in buf
  int pos = 0;  // next byte of D to load

  // The next symbol, or -1 when the data end first or hold no code there.
  inline int prossimo() {
    if (nb < HUFFMAN_LUN_MAX) {
      if (pos + 8 <= dl) {
        // Load 8 bytes at once; the bytes that do not fit whole are loaded
        // again later at the same bit position, so the OR leaves them intact.
        uint64_t w;
        memcpy(&w, D + pos, 8);
        buf |= w << nb;
        int k = (63 - nb) >> 3;
        pos += k;
        nb += k * 8;
      } else {
        while (nb <= 56 && pos < dl) {
          buf |= uint64_t(D[pos++]) << nb;
          nb += 8;
        }
      }
    }
    uint32_t e = pila.e[0][buf & 0xFF];
    if (e >= PAGINA) {
      e = pila.e[e & 0xFFFF][(buf >> 8) & 0xFF];
      if (e >= PAGINA) e = pila.e[e & 0xFFFF][(buf >> 16) & 0xFF];
    }
    int l = int(e >> 8);
    if (e == 0 || l > nb) return -1;
    buf >>= l;
    nb -= l;
    return int(e & 0xFF);
  }
};

// Decodes N symbols from the data bytes D[0..dl) into O. False when the data
// end before N symbols or reach a bit pattern that is no code.
bool bytes_fare(const unsigned char* D, int dl, unsigned char* O, int N) {
  LettoreCodici L{D, dl};
  for (int i = 0; i < N; i++) {
    const int c = L.prossimo();
    if (c < 0) return false;
    O[i] = (unsigned char)c;
  }
  return true;
}

// Writes n copies of c at O[o] when they fit below cap.
inline bool scrivi_copie(unsigned char* O, int& o, int cap, uint64_t n, unsigned char c) {
  if (n > uint64_t(cap - o)) return false;
  if (n <= 8) {  // short runs are the common case: no call
    for (int i = 0; i < int(n); i++) O[o + i] = c;
  } else {
    memset(O + o, c, size_t(n));
  }
  o += int(n);
  return true;
}

// Adds digit d (1 or 2) at position k to a run value. False when the run
// cannot fit in cap bytes.
inline bool cifra_aggiungi(uint64_t& conta, int& k, int d, int cap) {
  if (k >= 40) return false;
  conta += uint64_t(d) << k;
  k++;
  return conta <= uint64_t(cap);
}

// One symbol c of an RLE stream, expanded at O[o] below cap; conta and k hold
// the run value read so far and its number of digits. False when it cannot be.
inline bool rle_passo(int c, unsigned char* O, int& o, int cap, uint64_t& conta, int& k) {
  if (c == RLE_CIFRA1 || c == RLE_CIFRA2) return cifra_aggiungi(conta, k, c - RLE_CIFRA1 + 1, cap);
  if (k == 0) {  // a single byte, the common case
    if (o >= cap) return false;
    O[o++] = (unsigned char)c;
    return true;
  }
  if (!scrivi_copie(O, o, cap, conta, (unsigned char)c)) return false;
  conta = 1;
  k = 0;
  return true;
}

// Reads the header and the codes of the Huffman stream I[0..lun) of at most
// cap symbols and fills the lookup structure: the number of symbols in *N and
// the start of the data part in *dati. False when the header is damaged.
bool huffman_testa(const unsigned char* I, int lun, int cap, int* N, int* dati) {
  if (I == nullptr || lun < 7 || cap < 0) return false;
  uint32_t n = uint32_t(I[0]) | uint32_t(I[1]) << 8 | uint32_t(I[2]) << 16 | uint32_t(I[3]) << 24;
  if (n > uint32_t(cap)) return false;
  *N = int(n);
  *dati = 0;
  if (n == 0) return true;
  int S = I[4];
  if (S == 0) S = 256;  // all 256 values present: the count byte wraps to 0
  if (7 + 2 * S > lun) return false;

  int val[256], lunghezza[256];
  uint32_t code[256];
  int64_t bit_codici = 0;
  for (int i = 0; i < S; i++) {
    val[i] = I[7 + 2 * i];
    lunghezza[i] = I[8 + 2 * i];
    if (lunghezza[i] > HUFFMAN_LUN_MAX) {
      if (TarnoDecompFatal) {
        printf("huffman_annul lun %d %d\n", i, lunghezza[i]);
        fflush(stdout);
        exit(1);
      }
      return false;
    }
    if (lunghezza[i] == 0) return false;
    if (i > 0 && val[i] <= val[i - 1]) return false;  // values come in ascending order
    bit_codici += lunghezza[i];
  }
  int inizio = 7 + 2 * S;
  int64_t C = (bit_codici + 7) / 8;
  if (inizio + C > lun) return false;

  bitstring B{inizio, 0, I};
  for (int i = 0; i < S; i++) code[i] = bits_leggi(B, lunghezza[i]);
  if (!pila_fare(code, lunghezza, val, S)) return false;

  *dati = inizio + int(C);
  return true;
}

// Decodes the N symbols of the data bytes D[0..dl) as bytes_fare does and
// expands them at once as the RLE stream they form, as rle_annul does, into
// O[0..cap). Returns the bytes written, or -1 where either of the two would
// fail. While eight bytes are free at O[o] a byte of the stream is stored
// as a run of eight (its true run later overwrites what is not its own), and
// a digit leaves o in place, so only runs longer than eight take a branch.
int bytes_rle_fare(const unsigned char* D, int dl, int N, unsigned char* O, int cap) {
  LettoreCodici L{D, dl};
  int o = 0, k = 0;
  uint64_t conta = 1;
  for (int i = 0; i < N; i++) {
    const int letto = L.prossimo();
    if (letto < 0) return -1;
    const unsigned c = unsigned(letto);
    const bool cifra = c - unsigned(RLE_CIFRA1) < 2;
    if (k >= 40) return -1;  // no run of cap bytes has that many digits
    if (o + 8 <= cap) {
      const uint64_t otto = 0x0101010101010101ULL * c;
      memcpy(O + o, &otto, 8);
      if (__builtin_expect((conta > 8) & !cifra, 0)) {
        if (conta > uint64_t(cap - o)) return -1;
        memset(O + o, int(c), size_t(conta));
      }
      // Without branches: a digit adds to the run, a byte ends it.
      const uint64_t tutti_se_cifra = 0 - uint64_t(cifra);
      const uint64_t aggiunta = conta + (uint64_t(c - (RLE_CIFRA1 - 1)) << k);
      o += int(conta & ~tutti_se_cifra);
      conta = (aggiunta & tutti_se_cifra) | (1 & ~tutti_se_cifra);
      k = (k + 1) & int(tutti_se_cifra);
    } else if (!rle_passo(int(c), O, o, cap, conta, k)) {
      return -1;
    }
  }
  if (k != 0) return -1;  // digits with no byte to repeat
  return o;
}

}  // namespace

int huffman_annul(const unsigned char* I, unsigned char* O, int lun, int cap) {
  int N, dati;
  if (!huffman_testa(I, lun, cap, &N, &dati)) return -1;
  if (N == 0) return 0;
  if (!bytes_fare(I + dati, lun - dati, O, N)) return -1;
  return N;
}

int rle_annul(const unsigned char* I, int n, unsigned char* O, int cap) {
  int o = 0;
  uint64_t conta = 1;
  int k = 0;
  for (int i = 0; i < n; i++)
    if (!rle_passo(I[i], O, o, cap, conta, k)) return -1;
  if (k != 0) return -1;  // digits with no byte to repeat
  return o;
}

int mtf_annul(const unsigned char* I, int n, unsigned char* O, int cap) {
  if (n < 1) return -1;
  int A = I[0];
  if (A < 1 || A > 253 || n < A + 1) return -1;
  unsigned char lista[256];
  memcpy(lista, I + 1, size_t(A));
  int o = 0;
  uint64_t conta = 0;
  int k = 0;
  for (int i = A + 1; i < n; i++) {
    int c = I[i];
    if (c == MTF_CIFRA1 || c == MTF_CIFRA2) {
      if (!cifra_aggiungi(conta, k, c - MTF_CIFRA1 + 1, cap)) return -1;
    } else {
      if (c >= A) return -1;
      if (!scrivi_copie(O, o, cap, conta, lista[0])) return -1;
      unsigned char s = lista[c];
      for (int j = c; j > 0; j--) lista[j] = lista[j - 1];
      lista[0] = s;
      conta = 1;
      k = 0;
    }
  }
  if (!scrivi_copie(O, o, cap, conta, lista[0])) return -1;
  return o;
}

int bwt_annul(const unsigned char* L, int z, int p, unsigned char* W) {
  if (z < 1 || z > TARNO_BLOCCO || p < 0 || p >= z) return -1;
  // TF[q]: low 24 bits the row that follows row q, top 8 bits the first byte
  // of row q, so that the walk makes one memory access per byte.
  thread_local uint32_t TF[TARNO_BLOCCO];
  int conta[256] = {0};
  for (int j = 0; j < z; j++) conta[L[j]]++;
  int prossimo[256];
  for (int c = 0, s = 0; c < 256; c++) {
    prossimo[c] = s;
    s += conta[c];
  }
  for (int j = 0; j < z; j++) {
    int c = L[j];
    TF[prossimo[c]++] = uint32_t(j) | uint32_t(c) << 24;
  }
  uint32_t q = uint32_t(p);
  for (int j = 0; j < z; j++) {
    uint32_t e = TF[q];
    W[j] = (unsigned char)(e >> 24);
    q = e & 0xFFFFFF;
  }
  return z;
}

int blocco_decompressa(unsigned char* O, const unsigned char* I, int lun, int TYPE) {
  if (O == nullptr || I == nullptr || lun < 0) return -1;
  // The MTF stream holds its count and list bytes on top of one code per byte
  // at most, so its buffer is 254 bytes longer than a block.
  constexpr int MTF_MAX = TARNO_BLOCCO + 254;
  thread_local unsigned char W[MTF_MAX];
  if (TYPE != TARNO_TYPE_BWT) {
    int b = huffman_annul(I, W, lun, TARNO_BLOCCO);
    if (b < 0) return -1;
    return rle_annul(W, b, O, TARNO_BLOCCO);
  }
  if (lun < 4) return -1;
  int32_t p = int32_t(uint32_t(I[0]) | uint32_t(I[1]) << 8 | uint32_t(I[2]) << 16 | uint32_t(I[3]) << 24);
  int c = huffman_annul(I + 4, W, lun - 4, MTF_MAX);
  if (c < 0) return -1;
  int z = mtf_annul(W, c, O, TARNO_BLOCCO);
  if (z < 0) return -1;
  if (bwt_annul(O, z, p, W) < 0) return -1;
  return rle_annul(W, z, O, TARNO_BLOCCO);
}

void data_ripar(const unsigned char* I, unsigned char* O, int n) {
  for (int i = 0; i < n; i++) O[i] = (unsigned char)(I[2 * i + 1] * 16 + I[2 * i]);
}

namespace {

// Huffman stream of lun bytes at I holding the RLE stream of cap bytes at
// most, expanded into O: the bytes written, or -1 when damaged.
int huffman_rle_annul(const unsigned char* I, int lun, unsigned char* O, int cap) {
  int N, dati;
  if (!huffman_testa(I, lun, cap, &N, &dati)) return -1;
  if (N == 0) return 0;
  return bytes_rle_fare(I + dati, lun - dati, N, O, cap);
}

// The stored form is expanded over itself: it is copied aside first.
const unsigned char* da_parte(const unsigned char* A, int lun) {
  thread_local std::vector<unsigned char> copia;
  if (copia.size() < size_t(lun)) copia.resize(size_t(lun));
  memcpy(copia.data(), A, size_t(lun));
  return copia.data();
}

}  // namespace

int dehuffman1(unsigned char* A, int PRO, int lun) {
  if (PRO < 1024) return PRO;
  if (lun < 7) return -1;  // shorter than a header
  return huffman_rle_annul(da_parte(A, lun), lun, A, PRO) == PRO ? PRO : -1;
}

int dehuffman2(unsigned char* A, int PRO, int lun) {
  if (PRO <= 256) return PRO;
  if (PRO > INT_MAX / 2) return -1;
  int doppio = 2 * PRO;
  if (lun < 0) return -1;
  thread_local std::vector<unsigned char> nibble;
  if (nibble.size() < size_t(doppio)) nibble.resize(size_t(doppio));
  if (huffman_rle_annul(A, lun, nibble.data(), doppio) != doppio) return -1;
  data_ripar(nibble.data(), A, PRO);
  return PRO;
}
