// Writes the seed corpus of fuzz_triple into the directory given as argument:
// whole files of the three bases the target knows, made by the encoder from
// runs of several lengths, plus a single-valued one and a few short ones.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TarnoTripleBase.h"

namespace {

void Scrivi(const std::string& p, int scelta, const std::vector<uint8>& v) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) {
    std::perror(p.c_str());
    std::exit(1);
  }
  std::fputc(scelta, f);
  std::fwrite(v.data(), 1, v.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  const char* nomi[3] = {"P", "Qr", "QQQ"};
  for (int s = 0; s < 3; s++) {
    const uint64 n = triple_posizioni(nomi[s]);
    std::vector<uint8> t(n / 4 + 1, 0);
    sint32 C[4] = {0, 0, 0, 0};
    for (uint64 i = 0; i < n; i++) {
      // Runs of 1 to a few thousand positions, every code.
      const int c = 1 + (int)((i / (1 + (i / 7919) % 4000) + (i % 13 == 0)) % 3);
      t[i >> 2] |= (uint8)(c << (2 * (i & 3)));
      C[c]++;
    }
    uint8 w[4];
    triple_ordine(C, w);
    Scrivi(dir + "/base" + std::to_string(s), s, triple_codifica(t.data(), n, w, s == 2 ? 64 : 16));
  }
  Scrivi(dir + "/single", 0, {1, 0});
  Scrivi(dir + "/short", 1, {1, 2, 3, 0, 16, 0, 0, 0});
  return 0;
}
