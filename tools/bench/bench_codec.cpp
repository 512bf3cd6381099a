// Throughput of the block codec on 64K blocks of tablebase value bytes, both
// block kinds and two kinds of data. Bytes per second count uncompressed bytes; the counter "ratio"
// is uncompressed / compressed size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Tarno_comp.h"
#include "Tarno_decomp.h"

namespace {

// Value bytes as a total base stores them: mostly draws and wins, some losses
// in a few distances, in runs of varied length. Block b of a base differs
// from block b + 1, so several blocks are cycled through.
std::vector<unsigned char> BloccoTipico(unsigned seed) {
  std::mt19937 rng(seed);
  static const unsigned char valori[] = {2, 2, 2, 2, 1, 1, 0, 3, 4, 5, 7, 12, 30};
  std::geometric_distribution<int> corsa(1.0 / 40);
  std::vector<unsigned char> d;
  while (int(d.size()) < TARNO_BLOCCO) {
    unsigned char v = valori[rng() % sizeof valori];
    int r = 1 + corsa(rng);
    for (int k = 0; k < r && int(d.size()) < TARNO_BLOCCO; k++) d.push_back(v);
  }
  return d;
}

// Value bytes with the structure of an index order: the value is mostly a
// function of two piece squares (index bits 0-5 and 6-11), with exceptions.
std::vector<unsigned char> BloccoStrutturato(unsigned seed) {
  std::mt19937 rng(seed);
  unsigned char tavola[64][64];
  for (auto& riga : tavola)
    for (auto& v : riga) v = (unsigned char)(rng() % 4 ? 2 : 3 + rng() % 6);
  std::vector<unsigned char> d(TARNO_BLOCCO);
  for (int i = 0; i < TARNO_BLOCCO; i++) {
    unsigned char v = tavola[(i >> 6) & 63][i & 63];
    d[size_t(i)] = rng() % 16 ? v : (unsigned char)(rng() % 3);
  }
  return d;
}

std::vector<unsigned char> Blocco(int dati, unsigned seed) {
  return dati == 0 ? BloccoTipico(seed) : BloccoStrutturato(seed);
}

constexpr int BLOCCHI = 8;

void BM_compressa(benchmark::State& state) {
  int TYPE = int(state.range(0));
  std::vector<std::vector<unsigned char>> dati;
  for (int b = 0; b < BLOCCHI; b++) dati.push_back(Blocco(int(state.range(1)), unsigned(b + 1)));
  std::vector<unsigned char> A(size_t(compressa_bound(TARNO_BLOCCO)));
  int64_t totale = 0, compresso = 0;
  int b = 0;
  for (auto _ : state) {
    memcpy(A.data(), dati[size_t(b)].data(), TARNO_BLOCCO);
    int lun = compressa(A.data(), TARNO_BLOCCO, TYPE);
    benchmark::DoNotOptimize(lun);
    totale += TARNO_BLOCCO;
    compresso += lun;
    b = (b + 1) % BLOCCHI;
  }
  state.SetBytesProcessed(totale);
  state.counters["ratio"] = double(totale) / double(compresso);
}

void BM_blocco_decompressa(benchmark::State& state) {
  int TYPE = int(state.range(0));
  std::vector<std::vector<unsigned char>> blocchi;
  int64_t compresso = 0;
  for (int b = 0; b < BLOCCHI; b++) {
    std::vector<unsigned char> A = Blocco(int(state.range(1)), unsigned(b + 1));
    A.resize(size_t(compressa_bound(TARNO_BLOCCO)));
    A.resize(size_t(compressa(A.data(), TARNO_BLOCCO, TYPE)));
    compresso += int64_t(A.size());
    blocchi.push_back(A);
  }
  std::vector<unsigned char> O(TARNO_BLOCCO);
  int b = 0;
  for (auto _ : state) {
    const auto& B = blocchi[size_t(b)];
    int n = blocco_decompressa(O.data(), B.data(), int(B.size()), TYPE);
    if (n != TARNO_BLOCCO) state.SkipWithError("bad block");
    benchmark::DoNotOptimize(O.data());
    b = (b + 1) % BLOCCHI;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * TARNO_BLOCCO);
  state.counters["ratio"] = double(BLOCCHI) * TARNO_BLOCCO / double(compresso);
}

}  // namespace

// TYPE: 5 BWT kind, 0 plain kind; data: 0 runs of values, 1 index-order structure.
BENCHMARK(BM_compressa)->ArgNames({"TYPE", "data"})->ArgsProduct({{5, 0}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blocco_decompressa)
    ->ArgNames({"TYPE", "data"})
    ->ArgsProduct({{5, 0}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
