// Perft speed of the move generators with Make/Undo: nodes per second from
// the initial position and from a middle-game position.
#include <benchmark/benchmark.h>

#include <memory>

#include "arrays.h"
#include "moves/history.h"
#include "moves/move_gen.h"
#include "uci/perft.h"
#include "board/set_position.h"
#include "eval/static.h"

namespace {

// Sets up a position from a FEN string and times Perft on it, to the depth given by the benchmark
// argument. The tables are built on the first call only, before ReadFEN runs, and all set-up stays
// outside the timed loop. Node counts add up over the iterations and are reported as a rate.
void PerftFrom(benchmark::State& state, const char* fen) {
  static bool tables = false;
  if (!tables) {
    HistoryReset();
    InitCaptureValues();
    InitArrays();
    InitStatic();
    tables = true;
  }
  auto pos = std::make_unique<typePOS>();
  auto stack = std::make_unique<typeDYNAMIC[]>(MAX_STACK);
  // The position holds raw pointers into this array, so the array must outlive the loop.
  pos->DYN_ROOT = pos->DYN = stack.get();
  char text[128];
  snprintf(text, sizeof text, "%s", fen);
  ReadFEN(pos.get(), text);
  uint64 nodes = 0;
  for (auto _ : state) nodes += Perft(pos.get(), (int)state.range(0));
  // kIsRate divides the sum by the measured time.
  state.counters["nodes/s"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
}

void BM_PerftInitial(benchmark::State& state) {
  PerftFrom(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}
void BM_PerftKiwipete(benchmark::State& state) {
  PerftFrom(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
}

BENCHMARK(BM_PerftInitial)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftKiwipete)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
