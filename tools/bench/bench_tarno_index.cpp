// Cost of a position number (tot_ind_ott) and of a value read through the
// block cache, on hits and on misses that read and decompress a block.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "TarnoTotalBase.h"
#include "Tarno_cache.h"
#include "Tarno_comp.h"
#include "Tarno_iniz.h"

namespace {

// Registers the bases once; QR also gets files (29 blocks) in a temp dir.
struct Ambiente {
  std::string radice;
  TarnoTotalBase* QR = nullptr;
  Ambiente() {
    // The library's registration lines would mix with the report.
    std::fflush(stdout);
    int salvato = dup(1), nulla = open("/dev/null", O_WRONLY);
    dup2(nulla, 1);
    InitTotalBaseUtility(0);
    InitInitTotalBaseCache(1);
    char modello[] = "/tmp/bench_tarnoXXXXXX";
    radice = mkdtemp(modello);
    std::snprintf(TOTAL_BASE_DIRECTORY, sizeof(TOTAL_BASE_DIRECTORY), "%s", radice.c_str());
    std::system(("mkdir -p " + radice + "/4").c_str());
    const uint64 pro = 64 * 64 * 462;
    std::vector<uint32> indici = {0};
    std::vector<unsigned char> A(compressa_bound(65536));
    std::FILE* F = std::fopen((radice + "/4/COMP.KQRK").c_str(), "wb");
    uint32 pos = 0;
    for (uint64 da = 0; da < pro; da += 65536) {
      int n = (int)std::min<uint64>(65536, pro - da);
      for (int i = 0; i < n; i++) A[i] = (unsigned char)(((da + i) / 41 + (da + i) % 5) % 7);
      int lun = compressa(A.data(), n, 5);
      std::fwrite(A.data(), 1, lun, F);
      indici.push_back(pos += lun);
    }
    std::fclose(F);
    TarnoTotal_scrivi_indice((radice + "/4/iCOMP.KQRK").c_str(), indici.data(), (uint32)indici.size());
    TarnoTotal_registro("KQRK");
    QR = &TABLE_TOTAL_BASES[TarnoTotal_scop("QR")];
    for (const char* n : {"RPr", "QRBN", "RRrr", "PPpp"}) TarnoTotal_add(&TABLE_TOTAL_BASES[NUM_TOTAL_BASES], n);
    std::fflush(stdout);
    dup2(salvato, 1);
    close(salvato);
    close(nulla);
  }
  ~Ambiente() { std::system(("rm -rf " + radice).c_str()); }
};

Ambiente& Env() {
  static Ambiente e;
  return e;
}

// Random positions of one material, kings apart; Black to move half the time.
std::vector<type_PiSq> Posizioni(const uint8 pi[4], int n) {
  std::mt19937_64 rng(1);
  std::vector<type_PiSq> out;
  while ((int)out.size() < n) {
    type_PiSq P = {};
    P.wK = rng() % 64;
    P.bK = rng() % 64;
    for (int c = 0; c < 4; c++) {
      P.pi[c] = pi[c];
      bool pd = pi[c] == tbP || pi[c] == tbp;
      P.sq[c] = pd ? 8 + rng() % 48 : rng() % 64;
      P.pedone |= pd;
    }
    P.wtm = rng() & 1;
    out.push_back(P);
  }
  return out;
}

void BM_tot_ind_ott(benchmark::State& st) {
  Env();
  const uint8 materiali[4][4] = {{tbQ, tbR, tbB, tbN}, {tbR, tbP, tbr, 0}, {tbR, tbR, tbr, tbr}, {tbP, tbP, tbp, tbp}};
  std::vector<type_PiSq> pos = Posizioni(materiali[st.range(0)], 4096);
  size_t i = 0;
  uint64 somma = 0;
  for (auto _ : st) {
    type_PiSq P = pos[i++ & 4095];
    int tb, rf;
    uint64 ind, dbl;
    if (tot_ind_ott(&P, &tb, &ind, &dbl, &rf)) somma += ind;
    benchmark::DoNotOptimize(somma);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_tot_ind_ott)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// range(0) distinct blocks cycled through a 1 MB cache (16 pages).
void BM_tot_valu(benchmark::State& st) {
  TarnoTotalBase* T = Env().QR;
  const uint64 blocchi = st.range(0);
  std::mt19937_64 rng(2);
  uint64 q = 0;
  for (auto _ : st) {
    q = (q + 65536 + rng() % 4096) % (blocchi * 65536);
    benchmark::DoNotOptimize(tot_valu(T, q));
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_tot_valu)->Arg(1)->Arg(8)->Arg(29);

}  // namespace

BENCHMARK_MAIN();
