// The file form of a triple base: the codes of its positions cut into runs and
// written as tokens, block by block, with the block index and the header.
#include <utility>

#include "TarnoTripleBase.h"

namespace {

inline int Codice(const uint8* t, uint64 i) { return (t[i >> 2] >> (2 * (i & 3))) & 3; }

}  // namespace

void triple_ordine(const sint32 C[4], uint8 w[4]) {
  // Ties keep this order: draw, win, loss.
  uint8 o[3] = {TRIPLE_PATTA, TRIPLE_VINCE, TRIPLE_PERDE};
  for (int i = 1; i < 3; i++)
    for (int j = i; j > 0 && C[o[j]] > C[o[j - 1]]; j--) std::swap(o[j], o[j - 1]);
  w[0] = 0;
  for (int s = 1; s <= 3; s++) w[s] = o[s - 1];
}

std::vector<uint8> triple_codifica(const uint8* tabella, uint64 n, const uint8 w[4], int blocco) {
  uint8 wi[4] = {0, 0, 0, 0};
  for (int s = 1; s <= 3; s++) wi[w[s]] = (uint8)s;
  // Runs: length << 2 | code.
  std::vector<uint32> runs;
  runs.reserve(n / 1024 + 32);
  for (uint64 i = 0; i < n;) {
    const int c = Codice(tabella, i);
    uint64 j = i + 1;
    while (j < n && Codice(tabella, j) == c) j++;
    runs.push_back((uint32)((j - i) << 2) | (uint32)c);
    i = j;
  }
  std::vector<uint8> token;
  std::vector<uint32> indice;
  token.reserve(n / 1024 + 32);
  indice.reserve(n / 1024 + 32);
  auto codice = [&](size_t r) { return (int)(runs[r] & 3); };
  auto lunghezza = [&](size_t r) { return (uint64)(runs[r] >> 2); };
  // Bit 6: which of the two other states the token names.
  auto altro = [&](int in_vigore, int nuovo) {
    return wi[in_vigore] == 1 ? nuovo != w[2] : nuovo != w[1];
  };
  int in_vigore = codice(0) == w[1] ? w[2] : w[1];
  indice.push_back((uint32)in_vigore);
  uint64 coperte = 0;
  for (size_t r = 0; r < runs.size();) {
    const int c = codice(r);
    const bool singolo = lunghezza(r) == 1 && r > 0 && r + 1 < runs.size() && codice(r - 1) == codice(r + 1) &&
                         token.size() % blocco != 0;
    uint8 primo = (uint8)(altro(in_vigore, c) << 6);
    uint64 len;
    if (singolo) {
      primo |= 0x20;
      len = lunghezza(r + 1);
      coperte += 1 + len;
      r += 2;
    } else {
      len = lunghezza(r);
      coperte += len;
      in_vigore = c;
      r += 1;
    }
    uint64 resto = len >> 5;
    primo |= (uint8)(len & 31);
    if (resto) primo |= 0x80;
    token.push_back(primo);
    // A byte that ends a block ends the token: its other length bytes are dropped.
    while (resto && token.size() % blocco) {
      uint8 b = (uint8)(resto & 0x7f);
      resto >>= 7;
      if (resto) b |= 0x80;
      token.push_back(b);
    }
    if (token.size() % blocco == 0) indice.push_back((uint32)(coperte << 2) | (uint32)in_vigore);
  }
  // Pad the last block; data ending on a boundary get a whole zero block,
  // whose index entry is already there.
  token.resize((token.size() / blocco + 1) * blocco, 0);

  const uint32 by = (uint32)token.size();
  std::vector<uint8> file;
  file.reserve(16 + 4 * indice.size() + by);
  auto parola = [&](uint32 x, int bytes) {
    for (int i = 0; i < bytes; i++) file.push_back((uint8)(x >> (8 * i)));
  };
  file.push_back(w[1]);
  file.push_back(w[2]);
  file.push_back(w[3]);
  file.push_back(0);
  parola(by, 4);
  parola((uint32)n, 4);
  parola((uint32)blocco, 2);
  parola(0, 2);
  for (uint32 e : indice) parola(e, 4);
  file.insert(file.end(), token.begin(), token.end());
  return file;
}

