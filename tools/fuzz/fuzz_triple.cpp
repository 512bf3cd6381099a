// Fuzz target for the triple-base loader and probe. Input: byte 0 chooses the
// base (P: 16-byte blocks with pawns, Qr: 16-byte blocks, QQQ: 64-byte blocks),
// the rest is its file. A file that loads is read back at its first and last
// position and at spread ones, and placements of its men are probed; a file
// that is refused must leave nothing registered.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "Tarno_iniz.h"
#include "arrays.h"
#include "mobility.h"

namespace {

const char* const BASI[3][2] = {{"P", "Kwp"}, {"Qr", "Kwqbr"}, {"QQQ", "Kwqwqwq"}};
std::string radice;

void Prepara() {
  char modello[] = "/tmp/fuzz_tripleXXXXXX";
  if (!mkdtemp(modello)) std::abort();
  radice = modello;
  for (const char* d : {"/3", "/4", "/5"})
    if (std::system(("mkdir -p " + radice + d).c_str()) != 0) std::abort();
  // The loader reports every refused file on standard output.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  InitArrays();
  InitTotalBaseUtility(0);
  READY_TRIPLE_BASE();
  std::snprintf(TRIPLE_DIR, sizeof(TRIPLE_DIR), "%s", radice.c_str());
}

// Places the men of the base (in name order) and the kings on squares drawn
// from x, with either side to move, and probes the placement.
void Sonda(const char* nome, uint64_t x) {
  typeDYNAMIC D = {};
  typePOS P = {};
  P.DYN = P.DYN_ROOT = &D;
  uint64_t occ = 0;
  auto posa = [&](int piece) {
    int s = (int)(x % 64);
    x /= 64;
    if ((piece & 7) == wEnumP && (s < 8 || s > 55)) s = 8 + s % 48;
    if (occ & SqSet[s]) return false;
    if ((piece & 7) == wEnumBL && (DARK & SqSet[s])) piece++;
    occ |= SqSet[s];
    P.sq[s] = (uint8)piece;
    P.bitboard[piece] |= SqSet[s];
    P.bitboard[piece & 8] |= SqSet[s];
    OccupancySet(&P, s);
    if ((piece & 7) == wEnumK) (piece == wEnumK ? P.wKsq : P.bKsq) = (uint8)s;
    return true;
  };
  if (!posa(wEnumK) || !posa(bEnumK)) return;
  for (const char* c = nome; *c; c++) {
    const int code = lettera_codice(*c);  // tablebase codes are engine codes here
    if (!posa(code)) return;
  }
  P.wtm = (uint8)(x & 1);
  int t;
  if (triple_opera(&P, &t) && (t < -1 || t > 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool pronto = (Prepara(), true);
  (void)pronto;
  if (size < 1 || size > (1u << 20)) return 0;
  const char* corto = BASI[data[0] % 3][0];
  const char* file = BASI[data[0] % 3][1];
  const std::string percorso =
      radice + "/" + std::to_string(std::string(corto).size() + 2) + "/TRIPLE." + file;
  FILE* F = std::fopen(percorso.c_str(), "wb");
  if (!F) std::abort();
  if (size > 1) std::fwrite(data + 1, 1, size - 1, F);
  std::fclose(F);

  CleanupTriple();
  if (load_triple(file)) {
    const TarnoTripleBase* T = cog_triple(corto);
    if (!T) std::abort();
    const uint64 n = triple_posizioni(corto);
    for (uint64 i = 0; i < 512; i++) {
      const uint64 q = i < 2 ? i * (n - 1) : (i * 0x9e3779b97f4a7c15ULL) % n;
      const int v = TarnoTriple_valu(T, q);
      if (v < 1 || v > 3) std::abort();
    }
    if (T->w[2] && TarnoTriple_valu(T, n) != 0) std::abort();
    uint64_t x = 0;
    for (size_t i = 1; i < size && i < 64; i++) x = x * 131 + data[i];
    for (int i = 0; i < 64; i++) Sonda(corto, x += 0x9e3779b97f4a7c15ULL * (i + 1));
  } else if (cog_triple(corto)) {
    std::abort();  // a refused base must not stay reachable
  }
  return 0;
}
