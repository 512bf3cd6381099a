// Writes the seed corpus of fuzz_index into the directory given as argument:
// whole file sets of the three bases the target knows, made by the encoder,
// plus a few short ones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Tarno_comp.h"

namespace {

void Parola(std::vector<unsigned char>& v, uint32_t x) {
  for (int i = 0; i < 4; i++) v.push_back((unsigned char)(x >> (8 * i)));
}

// Index and data file of a base of pro positions with values in runs.
std::vector<unsigned char> Seme(int scelta, uint64_t pro) {
  std::vector<unsigned char> dati, indice = {0xca, 0x7f, 0x0b, 0xaa};
  Parola(indice, 65536 | 5u << 28);
  Parola(indice, 0);
  uint32_t N = (uint32_t)((pro + 65535) / 65536 + 1);
  Parola(indice, N);
  Parola(indice, 0);
  std::vector<unsigned char> A(compressa_bound(65536));
  for (uint64_t da = 0; da < pro; da += 65536) {
    int n = (int)(pro - da < 65536 ? pro - da : 65536);
    for (int i = 0; i < n; i++) A[i] = (unsigned char)(((da + i) / 53 + (da + i) % 7) % 6);
    int lun = compressa(A.data(), n, 5);
    dati.insert(dati.end(), A.begin(), A.begin() + lun);
    Parola(indice, (uint32_t)dati.size());
  }
  std::vector<unsigned char> out = {(unsigned char)scelta, (unsigned char)indice.size(),
                                    (unsigned char)(indice.size() >> 8)};
  out.insert(out.end(), indice.begin(), indice.end());
  out.insert(out.end(), dati.begin(), dati.end());
  return out;
}

void Scrivi(const std::string& p, const std::vector<unsigned char>& v) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) {
    std::perror(p.c_str());
    std::exit(1);
  }
  std::fwrite(v.data(), 1, v.size(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  const uint64_t pro[3] = {64 * 462, 48 * 1806, 64 * 64 * 462};
  for (int s = 0; s < 3; s++) Scrivi(dir + "/base" + std::to_string(s), Seme(s, pro[s]));
  Scrivi(dir + "/magic", {0, 8, 0, 0xca, 0x7f, 0x0b, 0xaa, 0, 0, 1, 0x50});
  return 0;
}
