// Fuzz target for the total-base index reader and the block reads behind it.
// Input: byte 0 chooses the base (KQK: 1 block, KPK: 2, KQRK: 29), bytes 1-2
// give the length L of the index file (little-endian), the next L bytes are
// the index file and the rest is the data file. A base that registers is
// probed at the first and last byte of its first two blocks and its last one.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TarnoTotalBase.h"
#include "Tarno_iniz.h"

namespace {

const char* const BASI[3][2] = {{"Q", "KQK"}, {"P", "KPK"}, {"QR", "KQRK"}};
std::string radice;

void Scrivi(const std::string& p, const uint8_t* d, size_t n) {
  FILE* F = std::fopen(p.c_str(), "wb");
  if (!F) std::abort();
  if (n) std::fwrite(d, 1, n, F);
  std::fclose(F);
}

void Prepara() {
  char modello[] = "/tmp/fuzz_indexXXXXXX";
  if (!mkdtemp(modello)) std::abort();
  radice = modello;
  for (const char* d : {"/3", "/4"})
    if (std::system(("mkdir -p " + radice + d).c_str()) != 0) std::abort();
  // The library reports every refused file on standard output.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  InitTotalBaseUtility(0);
  InitInitTotalBaseCache(1);
  std::snprintf(TOTAL_BASE_DIRECTORY, sizeof(TOTAL_BASE_DIRECTORY), "%s", radice.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool pronto = (Prepara(), true);
  (void)pronto;
  if (size < 3 || size > (1u << 21)) return 0;
  const char* corto = BASI[data[0] % 3][0];
  const char* lungo = BASI[data[0] % 3][1];
  size_t L = data[1] | data[2] << 8;
  if (L > size - 3) L = size - 3;
  std::string dir = radice + "/" + std::to_string(std::string(lungo).size() < 4 ? 3 : 4) + "/";
  Scrivi(dir + "iCOMP." + lungo, data + 3, L);
  Scrivi(dir + "COMP." + lungo, data + 3 + L, size - 3 - L);

  TarnoTotal_svuota();
  if (TarnoTotal_registro(lungo)) {
    int n = TarnoTotal_scop(corto);
    if (n < 0) std::abort();
    TarnoTotalBase* T = &TABLE_TOTAL_BASES[n];
    // The first two blocks and the last one, at their first and last byte.
    uint64 blocchi = (T->pro + 65535) / 65536;
    for (uint64 b : {(uint64)0, (uint64)1, blocchi - 1}) {
      if (b >= blocchi) continue;
      uint64 q = b * 65536, fine = q + 65535 < T->pro ? q + 65535 : T->pro - 1;
      if (tot_valu(T, q) > 255 || tot_valu(T, fine) > 255) std::abort();
    }
  } else if (TarnoTotal_scop(corto) != -1) {
    std::abort();  // a refused base must not stay reachable
  }
  return 0;
}
