// Writes the seed corpus of fuzz_block into the directory given as argument:
// valid inputs of every decoder choice, made by the encoders.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Tarno_comp.h"

namespace {

// Value bytes in runs of a few values, as a total base stores them.
std::vector<unsigned char> Valori(int n, unsigned seed, int valori) {
  std::mt19937 rng(seed);
  std::vector<unsigned char> d;
  while (int(d.size()) < n) {
    unsigned char v = (unsigned char)(rng() % unsigned(valori));
    int r = 1 + int(rng() % 200);
    for (int k = 0; k < r && int(d.size()) < n; k++) d.push_back(v);
  }
  return d;
}

void Scrivi(const std::string& dir, const std::string& name, int scelta, const std::vector<unsigned char>& pre,
            const unsigned char* b, int n) {
  std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    perror(path.c_str());
    exit(1);
  }
  fputc(scelta, f);
  fwrite(pre.data(), 1, pre.size(), f);
  fwrite(b, 1, size_t(n), f);
  fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  int k = 0;
  for (int n : {256, 3000, 65536}) {
    for (int valori : {1, 3, 12, 200}) {
      for (int TYPE : {0, 5}) {
        std::vector<unsigned char> d = Valori(n, unsigned(n + valori), valori);
        std::vector<unsigned char> A(size_t(compressa_bound(n)));
        std::copy(d.begin(), d.end(), A.begin());
        int lun = compressa(A.data(), n, TYPE);
        Scrivi(dir, "block" + std::to_string(k++), TYPE == 5, {}, A.data(), lun);
      }
    }
  }
  // Packed forms with PRO = 1024 + 2000 and 257 + 2000 (as the target derives it).
  std::vector<unsigned char> d = Valori(3024, 9, 4), O(size_t(huffman_bound(3024)));
  int lun = huffman1(d.data(), O.data(), 3024);
  Scrivi(dir, "huffman1", 2, {2000 & 255, 2000 >> 8}, O.data(), lun);
  std::vector<unsigned char> e = Valori(2257, 10, 16), P(2257);
  lun = huffman2(e.data(), P.data(), 2257);
  Scrivi(dir, "huffman2", 3, {2000 & 255, 2000 >> 8}, P.data(), lun);
  return 0;
}
