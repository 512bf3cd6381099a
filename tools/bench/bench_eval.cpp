// Evaluations per second on a fixed set of positions, with the eval hash
// missing every time (each entry is emptied before its position is evaluated)
// and with it answering.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "arrays.h"
#include "eval/evaluation.h"
#include "hash/eval_hash.h"
#include "eval/pawn_eval.h"
#include "hash/pawn_hash.h"
#include "board/set_position.h"
#include "uci/startup.h"
#include "eval/static.h"
#include "zobrist_keys.h"
#include "eval/material_value.h"

namespace {

// Ten positions from the opening array to bare pawn endings, in both sides' turn to move, so the
// rate is an average over unlike material.
const char* const FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1",
    "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 0 1",
    "2r2rk1/1b3ppp/p3pn2/1p6/3P4/P1NB1P2/1P4PP/2R2RK1 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 1",
    "8/5pk1/6p1/8/2R5/6P1/5PK1/3r4 w - - 0 1",
    "8/2k5/3p4/1P6/4K3/8/6B1/8 b - - 0 1",
    "8/pp3k2/8/2P5/5K2/8/PP6/8 w - - 0 1",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3QR1K1 b - - 0 1",
};

struct Positions {
  std::vector<typePOS*> pos;
  // The engine tables come first because the set-up and evaluation that follow work from them.
  // Each record gets its own zeroed stack, with DYN at its root, before the FEN is read.
  Positions() {
    InitEngineTables();
    ThreadTablesReserve(2);  // the positions evaluate as thread 1
    for (const char* fen : FENS) {
      typePOS* p = new typePOS();
      p->DYN_ROOT = p->DYN = new typeDYNAMIC[MAX_STACK]();
      p->cpu = 1;
      // ReadFEN is given a writable buffer, so the constant text is copied first.
      std::string text = fen;
      ReadFEN(p, text.data());
      pos.push_back(p);
    }
  }
};

// Built on the first call and then shared, so whichever benchmark runs first pays for the set-up,
// outside its timed loop.
Positions& All() {
  static Positions all;
  return all;
}

void EvalHashMissing(benchmark::State& state) {
  Positions& all = All();
  for (auto _ : state)
    for (typePOS* p : all.pos) {
      // The low bits of the key pick the slot, which needs a power-of-two table size. The clearing
      // store is timed along with the evaluation.
      TablesOf(p->cpu).eval_hash[p->DYN->HASH & (EVAL_HASH_SIZE - 1)] = 0;
      Eval(p, -0x7fff0000, 0x7fff0000, 0);
      benchmark::DoNotOptimize(p->DYN->Value);
    }
  // One iteration evaluates the whole set, so 1000 iterations count as 10000 items.
  state.SetItemsProcessed(state.iterations() * (int64_t)all.pos.size());
}
BENCHMARK(EvalHashMissing);

void EvalHashAnswering(benchmark::State& state) {
  Positions& all = All();
  for (auto _ : state)
    for (typePOS* p : all.pos) {
      // Nothing is emptied here, so entries left by an earlier pass can answer; a first pass over
      // a cold table still counts in the time.
      Eval(p, -0x7fff0000, 0x7fff0000, 0);
      benchmark::DoNotOptimize(p->DYN->Value);
    }
  state.SetItemsProcessed(state.iterations() * (int64_t)all.pos.size());
}
BENCHMARK(EvalHashAnswering);

void MaterialTableBuild(benchmark::State& state) {
  // Called only for its side effect: the engine tables exist before the timed rebuild starts.
  All();
  for (auto _ : state) InitMaterialValue();
}
BENCHMARK(MaterialTableBuild)->Unit(benchmark::kMillisecond);

void KingPawnBitbaseBuild(benchmark::State& state) {
  All();
  for (auto _ : state) InitPawns();
}
BENCHMARK(KingPawnBitbaseBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
