// Encoders of the compressed tablebase block: RLE, BWT, MTF and Huffman.
#include "Tarno_comp.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

[[noreturn]] void malato(const char* fmt, int v) {
  printf(fmt, v);
  fflush(stdout);
  exit(1);
}

// Writes the digits of the run value v >= 1 in bijective base 2, least
// significant first, as the bytes d1 (digit 1) and d1 + 1 (digit 2).
constexpr int cifre_fare(unsigned char* X, int w, int64_t v, int d1) {
  int64_t t = v - 1;
  X[w++] = (unsigned char)(d1 + (t & 1));
  while (t > 1) {
    t = (t - 2) >> 1;
    X[w++] = (unsigned char)(d1 + (t & 1));
  }
  return w;
}

// Bit string writer, least significant bit first.
struct ScriviBit {
  unsigned char* O;
  int64_t o = 0;     // bytes written
  uint64_t acc = 0;  // pending bits
  int n = 0;         // number of pending bits

  void metti(uint32_t v, int l) {  // l <= 24
    acc |= uint64_t(v) << n;
    n += l;
    if (n >= 32) {
      for (int k = 0; k < 4; k++) O[o++] = (unsigned char)(acc >> (8 * k));
      acc >>= 32;
      n -= 32;
    }
  }
  void chiudi() {  // pads with zero bits to a whole byte
    while (n > 0) {
      O[o++] = (unsigned char)acc;
      acc >>= 8;
      n -= 8;
    }
    n = 0;
    acc = 0;
  }
};

// Builds the Huffman tree of the S >= 1 counts and assigns the codes (root bit
// in bit 0). Returns the longest code length.
int huffman(const int64_t* conta, int S, bits* codice) {
  if (S == 1) {
    codice[0] = {1, 0};
    return 1;
  }
  // Leaves by ascending count; the stable sort keeps ascending value on ties.
  cr foglie[256];
  for (int i = 0; i < S; i++) foglie[i] = {int32_t(conta[i]), i};
  std::stable_sort(foglie, foglie + S, [](const cr& a, const cr& b) { return a.c < b.c; });  // qsort_trie

  NODO nodi[256];  // inner nodes 1 .. S-1 in creation order
  int li = 0, ni = 1, nn = 0;
  auto prendi = [&](int64_t& w) -> int32_t {
    if (li < S && (ni > nn || foglie[li].c <= nodi[ni].wt)) {
      w = foglie[li].c;
      return -foglie[li++].r;
    }
    w = nodi[ni].wt;
    return ni++;
  };
  while (nn < S - 1) {
    int64_t w1, w2;
    int32_t a = prendi(w1);
    int32_t b = prendi(w2);
    nn++;
    nodi[nn] = {w1 + w2, a, b};
  }

  // trie: walk from the root, 0 for c1 and 1 for c2.
  struct Passo {
    int32_t nodo;
    int prof;
    uint32_t va;
  } pila[256];
  int sp = 0, massimo = 0;
  pila[sp++] = {nn, 0, 0};
  while (sp > 0) {
    Passo p = pila[--sp];
    for (int b = 0; b < 2; b++) {
      int32_t figlio = b == 0 ? nodi[p.nodo].c1 : nodi[p.nodo].c2;
      Passo q{figlio, p.prof + 1, p.va};
      if (b && p.prof < 32) q.va |= 1u << p.prof;
      if (figlio > 0) {
        pila[sp++] = q;
      } else {
        codice[-figlio] = {q.prof, q.va};
        massimo = std::max(massimo, q.prof);
      }
    }
  }
  return massimo;
}

}  // namespace

int64_t huffman_bound(int64_t nb) {
  // header, 256 (value, length) pairs, 256 codes of 24 bits, 9 bits a symbol
  return 7 + 2 * 256 + 3 * 256 + (9 * nb + 7) / 8;
}

int64_t compressa_bound(int TOCCO) { return 4 + huffman_bound(int64_t(TOCCO) + 254); }

int huffman_fare(const unsigned char* DATA, int nb, unsigned char* O) {
  if (nb < 0) nb = 0;
  int64_t freq[256] = {0};
  for (int i = 0; i < nb; i++) freq[DATA[i]]++;
  int val[256], S = 0;
  for (int v = 0; v < 256; v++)
    if (freq[v]) val[S++] = v;

  O[0] = (unsigned char)nb;
  O[1] = (unsigned char)(nb >> 8);
  O[2] = (unsigned char)(nb >> 16);
  O[3] = (unsigned char)(nb >> 24);
  O[4] = (unsigned char)S;  // 256 values wrap to 0
  O[5] = RLE_CIFRA1;
  O[6] = RLE_CIFRA2;
  if (S == 0) return 7;

  // Code lengths above 24 bits, or more than 9 bits a symbol (possible only
  // once flattened), flatten the counts until the code fits. Flattening drives
  // every count to 256 or 512, where all codes take at most 9 bits.
  int64_t conta[256];
  for (int i = 0; i < S; i++) conta[i] = freq[val[i]];
  bits codice[256];
  for (int giro = 0;; giro++) {
    int massimo = huffman(conta, S, codice);
    int64_t bit_dati = 0;
    for (int i = 0; i < S; i++) bit_dati += freq[val[i]] * codice[i].lun;
    if (massimo <= HUFFMAN_LUN_MAX && bit_dati <= 9 * int64_t(nb)) break;
    if (giro == 64) malato("MALATO huffman_fare %d\n", S);
    for (int i = 0; i < S; i++) conta[i] = ((conta[i] >> 9) + 1) << 8;
  }

  bits tab[256];
  for (int i = 0; i < S; i++) {
    O[7 + 2 * i] = (unsigned char)val[i];
    O[8 + 2 * i] = (unsigned char)codice[i].lun;
    tab[val[i]] = codice[i];
  }
  ScriviBit B{O + 7 + 2 * S};
  for (int i = 0; i < S; i++) B.metti(codice[i].va, codice[i].lun);  // bits_fare
  B.chiudi();
  for (int i = 0; i < nb; i++) B.metti(tab[DATA[i]].va, tab[DATA[i]].lun);
  B.chiudi();
  return int(7 + 2 * S + B.o);
}

namespace {

// A run of L bytes (1 to 8) as stored: the digits of L - 1, then the byte
// (placed in the top byte by the caller); `lun` counts the digits.
struct CorsaBreve {
  uint32_t cifre;
  int lun;
};
struct TabellaCorse {
  CorsaBreve e[9] = {};
  constexpr TabellaCorse() {
    for (int L = 2; L <= 8; L++) {
      unsigned char d[4] = {};
      int n = cifre_fare(d, 0, L - 1, RLE_CIFRA1);
      uint32_t v = 0;
      for (int k = 0; k < n; k++) v |= uint32_t(d[k]) << (8 * k);
      e[L] = {v, n};
    }
  }
};
constexpr TabellaCorse CORSE;

// Bit k set when I[k] differs from I[k - 1], for the 64 bytes from I.
inline uint64_t inizi64(const unsigned char* I) {
#if defined(__SSE2__)
  uint64_t m = 0;
  for (int q = 0; q < 4; q++) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(I + 16 * q));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(I + 16 * q - 1));
    m |= uint64_t(uint16_t(~_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))) << (16 * q);
  }
  return m;
#else
  uint64_t m = 0;
  for (int k = 0; k < 64; k++) m |= uint64_t(I[k] != I[k - 1]) << k;
  return m;
#endif
}

// The RLE stream of I[0..n) into O, which must hold n + 4 bytes. The starts
// of runs are found 64 bytes at a time; a run of up to eight bytes, nearly
// every one, is stored as one four-byte word.
int rle_codifica(const unsigned char* I, int n, unsigned char* O) {
  int w = 0, inizio = 0;  // the run being read starts at inizio
  unsigned char c = I[0];
  auto apri = [&](int p) {
    // A byte that may not occur is always the first of its run (the one
    // before it differs), so this finds the first one.
    c = I[p];
    if (unsigned(c - RLE_CIFRA1) <= unsigned(MTF_CIFRA2 - RLE_CIFRA1)) malato("MALATO rle_fare %d\n", p);
    inizio = p;
  };
  auto chiudi = [&](int fine) {
    const int L = fine - inizio;
    if (L <= 8) {
      const CorsaBreve& e = CORSE.e[L];
      const uint32_t parola = e.cifre | uint32_t(c) << (8 * e.lun);
      memcpy(O + w, &parola, 4);
      w += e.lun + 1;
    } else {
      w = cifre_fare(O, w, L - 1, RLE_CIFRA1);
      O[w++] = c;
    }
  };
  apri(0);
  int k = 1;
  if (std::endian::native == std::endian::little)
    for (; k + 64 <= n; k += 64)
      for (uint64_t m = inizi64(I + k); m; m &= m - 1) {
        const int p = k + __builtin_ctzll(m);
        chiudi(p);
        apri(p);
      }
  for (; k < n; k++)
    if (I[k] != I[k - 1]) {
      chiudi(k);
      apri(k);
    }
  chiudi(n);
  return w;
}

}  // namespace

int rle_fare(unsigned char* A, int count) {
  if (count <= 0) return 0;
  // The digits of a run of L bytes take at most L - 1 bytes, so the stream
  // never outgrows the input and can replace it.
  thread_local std::vector<unsigned char> uscita;
  if (uscita.size() < size_t(count) + 4) uscita.resize(size_t(count) + 4);
  const int w = rle_codifica(A, count, uscita.data());
  memcpy(A, uscita.data(), size_t(w));
  return w;
}

int bwt_fare(const unsigned char* Z, int z, unsigned char* L) {
  if (z <= 0) return -1;
  // Prefix doubling on the cyclic string: after the pass with step h the
  // rotations are sorted by their first 2h bytes (wrapping at z) and rango
  // holds the class of each start; once 2h >= z the order is the full
  // rotation order. Each pass is one stable counting sort.
  std::vector<int> memoria(4 * size_t(z) + size_t(std::max(z, 256)));
  int* sa = memoria.data();
  int* tmp = sa + z;
  int* rango = tmp + z;
  int* nuovo = rango + z;
  int* conta = nuovo + z;
  for (int i = 0; i < z; i++) conta[Z[i]]++;
  for (int c = 0, s = 0; c < 256; c++) {
    int k = conta[c];
    conta[c] = s;
    s += k;
  }
  for (int i = 0; i < z; i++) sa[conta[Z[i]]++] = i;
  int classi = 1;
  rango[sa[0]] = 0;
  for (int k = 1; k < z; k++) {
    if (Z[sa[k]] != Z[sa[k - 1]]) classi++;
    rango[sa[k]] = classi - 1;
  }
  for (int h = 1; h < z && classi < z; h <<= 1) {
    // Starts i - h in the order of their second half (the current order),
    // then stably by the class of their first half.
    for (int k = 0; k < z; k++) {
      int x = sa[k] - h;
      tmp[k] = x < 0 ? x + z : x;
    }
    std::fill(conta, conta + classi, 0);
    for (int k = 0; k < z; k++) conta[rango[tmp[k]]]++;
    for (int c = 0, s = 0; c < classi; c++) {
      int k = conta[c];
      conta[c] = s;
      s += k;
    }
    for (int k = 0; k < z; k++) sa[conta[rango[tmp[k]]]++] = tmp[k];
    int c = 1;
    nuovo[sa[0]] = 0;
    for (int k = 1; k < z; k++) {
      int a = sa[k], b = sa[k - 1];
      int a2 = a + h >= z ? a + h - z : a + h;
      int b2 = b + h >= z ? b + h - z : b + h;
      if (rango[a] != rango[b] || rango[a2] != rango[b2]) c++;
      nuovo[a] = c - 1;
    }
    std::swap(rango, nuovo);
    classi = c;
  }
  int p = -1;
  for (int j = 0; j < z; j++) {
    int s = sa[j];
    L[j] = Z[s == 0 ? z - 1 : s - 1];
    if (s == 0) p = j;
  }
  return p;
}

int mtf_fare(const unsigned char* L, int m, unsigned char* X) {
  if (m <= 0) return 0;
  int freq[256] = {0};
  for (int i = 0; i < m; i++) freq[L[i]]++;
  tipoSC lista[256];
  int A = 0;
  for (int v = 0; v < 256; v++)
    if (freq[v]) lista[A++] = {v, freq[v]};
  // qsort_SC: descending count; the stable sort keeps ascending value on ties.
  std::stable_sort(lista, lista + A, [](const tipoSC& a, const tipoSC& b) { return a.count > b.count; });
  if (A > 253) malato("MALATO mtf_fare %d\n", A);

  unsigned char fronte[256];
  int pos[256];
  X[0] = (unsigned char)A;
  for (int i = 0; i < A; i++) {
    fronte[i] = (unsigned char)lista[i].sim;
    pos[lista[i].sim] = i;
    X[1 + i] = fronte[i];
  }
  int w = A + 1;
  int64_t r = 0;  // further occurrences of the front symbol
  for (int i = 0; i < m; i++) {
    unsigned char v = L[i];
    if (v == fronte[0]) {
      r++;
      continue;
    }
    if (r) w = cifre_fare(X, w, r, MTF_CIFRA1);
    int k = pos[v];
    X[w++] = (unsigned char)k;
    for (; k > 0; k--) {
      fronte[k] = fronte[k - 1];
      pos[fronte[k]] = k;
    }
    fronte[0] = v;
    pos[v] = 0;
    r = 0;
  }
  if (r) w = cifre_fare(X, w, r, MTF_CIFRA1);
  return w;
}

int compressa(unsigned char* A, int TOCCO, int TYPE) {
  if (TOCCO < 256) malato("compressa < 256: %d\n", TOCCO);
  int z = rle_fare(A, TOCCO);
  if (TYPE != TARNO_TYPE_BWT) {
    std::vector<unsigned char> buf(size_t(huffman_bound(z)));
    int lun = huffman_fare(A, z, buf.data());
    memcpy(A, buf.data(), size_t(lun));
    return lun;
  }
  std::vector<unsigned char> L(static_cast<size_t>(z));
  int p = bwt_fare(A, z, L.data());
  if (p < 0) {
    printf("MALATO bwt\n");
    fflush(stdout);
    exit(1);
  }
  std::vector<unsigned char> X(size_t(z) + 254);
  int m = mtf_fare(L.data(), z, X.data());
  std::vector<unsigned char> buf(size_t(huffman_bound(m)));
  int lun = huffman_fare(X.data(), m, buf.data());
  for (int k = 0; k < 4; k++) A[k] = (unsigned char)(uint32_t(p) >> (8 * k));
  memcpy(A + 4, buf.data(), size_t(lun));
  return 4 + lun;
}

void data_scisma(const unsigned char* I, unsigned char* O, int n) {
  for (int i = 0; i < n; i++) {
    O[2 * i] = I[i] & 15;
    O[2 * i + 1] = I[i] >> 4;
  }
}

int huffman1(unsigned char* I, unsigned char* O, int PRO) {
  if (PRO < 1024) {
    memcpy(O, I, size_t(PRO));
    return PRO;
  }
  return huffman_fare(I, rle_fare(I, PRO), O);
}

int huffman2(const unsigned char* I, unsigned char* O, int PRO) {
  if (PRO <= 256) {
    memcpy(O, I, size_t(PRO));
    return PRO;
  }
  std::vector<unsigned char> nibble(2 * size_t(PRO));
  data_scisma(I, nibble.data(), PRO);
  int b = rle_fare(nibble.data(), 2 * PRO);
  std::vector<unsigned char> buf(size_t(huffman_bound(b)));
  int lun = huffman_fare(nibble.data(), b, buf.data());
  if (lun >= PRO) {
    memcpy(O, I, size_t(PRO));
    return PRO;
  }
  memcpy(O, buf.data(), size_t(lun));
  return lun;
}
