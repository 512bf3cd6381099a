// The parallel search in the process: one thread against the plain search,
// legal results of many searches that split, and the pool limits of the split
// (split points, records per thread, surplus workers) on prepared split nodes.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/settings.h"
#include "board/make_move.h"
#include "eval/evaluation.h"
#include "hash/Zobrist.h"
#include "moves/history.h"
#include "moves/next_move.h"
#include "search/node_steps.h"
#include "search/search_control.h"
#include "search/split_search.h"
#include "smp/SMP.h"
#include "search/stop_check.h"
#include "uci/input.h"
#include "search/report.h"
#include "search/root_node.h"
#include "search/split_rules.h"
#include "base/clock.h"
#include "engine_setup.h"
#include "search_fixture.h"

namespace {

// Bench-like positions: an opening, middle games and an ending.
const char* const FENS[] = {
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
};

class SmpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartEngineTables(); }
  void SetUp() override {
    CONTROL.poll_input = false;
    NewGame(pos.get(), true);
  }
  void TearDown() override {
    CONTROL.poll_input = true;
    SETTINGS.titanic_mode = false;
    SETTINGS.cpus = 1;
  }

  struct Result {
    std::string bestmove;
    sint64 nodes;
  };
  // One search from a fresh game state (empty hash and history).
  Result Run(const std::string& fen, const char* go, bool titanic, int threads) {
    NewGame(pos.get(), true);
    SETTINGS.titanic_mode = titanic;
    SETTINGS.cpus = (uint64)threads;
    const std::string out = SearchOutput(pos.get(), fen, go);
    sint64 nodes, tbhits;
    Totals(pos.get(), nodes, tbhits);
    return {BestMoveOf(out), nodes};
  }

  // Readies the position as the search driver does before a search (key
  // stack, collapsed ply stack, evaluated root) and returns the root record
  // of the thread pools, with `threads` threads awake.
  typePOS* PoolRoot(const char* fen, int threads) {
    typePOS* P = pos.Set(fen);
    P->StackHeight = (uint64)-1;
    for (typeDYNAMIC* p = P->DYN_ROOT; p <= P->DYN; p++) P->STACK[++P->StackHeight] = p->HASH;
    if (P->DYN != P->DYN_ROOT + 1) memcpy((void*)(P->DYN_ROOT + 1), (void*)P->DYN, sizeof(typeDYNAMIC));
    memset((void*)P->DYN_ROOT, 0, sizeof(typeDYNAMIC));
    P->DYN = P->DYN_ROOT + 1;
    P->height = 0;
    Eval(P, EVAL_MIN, EVAL_MAX, 0);
    SETTINGS.titanic_mode = true;
    SETTINGS.cpus = (uint64)threads;
    SetSmpSearch(true);
    typePOS* R = velb_init_smp(P);
    // Every woken worker reaches its idle wait.
    while (FreeThreads() < threads - 1) sched_yield();
    return R;
  }
  void EndPool() {
    velb_end_smp();
    SetSmpSearch(false);
  }

  // A cut node's picker past its hash move, as the node has it when it may split.
  template <Color Us> void CutPicker(typePOS* R, typeNEXT& N) {
    N.phase = TRANS;
    N.TARGET = R->bitboard[Side<Side<Us>::them>::OCC];
    N.trans_move = N.bc = N.move = N.mask = N.exclude = 0;
    ASSERT_NE(NextMove<Us>(R, &N), 0u);
  }

  uint64 ThreadNodes(int cpu) {
    uint64 n = 0;
    for (typePOS& p : PoolRecords(cpu)) n += ReadNodes(&p);
    return n;
  }

  OwnedPosition pos;
};

// With one thread the parallel search runs on the pool's root record and
// never splits: it is the plain search, node for node.
TEST_F(SmpTest, OneThreadIsThePlainSearch) {
  for (const char* fen : FENS) {
    const Result plain = Run(fen, "go depth 9", false, 1);
    const Result pooled = Run(fen, "go depth 9", true, 1);
    EXPECT_EQ(pooled.bestmove, plain.bestmove) << fen;
    EXPECT_EQ(pooled.nodes, plain.nodes) << fen;
    EXPECT_EQ(velb_split_points_in_use(), 0);
  }
}

// Many searches from positions of played-out games, each from a fresh game
// state, most with four threads and one in four with 8 or 16 in turn (more
// threads than cores, so that the larger pools are walked): every one ends
// with a legal move, splits (and idle threads join running split points), and
// leaves no worker or split point behind.
TEST_F(SmpTest, SearchesThatSplitGiveLegalMoves) {
  const std::vector<std::string>& fens = PlayoutFens();
  // VELBRIN_SMP_SEARCHES overrides the count (the thread-sanitizer run).
  const char* count = getenv("VELBRIN_SMP_SEARCHES");
  const int searches = count ? atoi(count) : 200;
  uint64 splits = 0, joins = 0, rootSplits = 0;
  for (int i = 0; i < searches; i++) {
    const std::string& fen = fens[(size_t)i * 7919 % fens.size()];
    const int threads = i % 8 == 3 ? 8 : i % 8 == 7 ? 16 : 4;
    const Result r = Run(fen, i % 2 ? "go depth 8" : "go depth 9", true, threads);
    splits += velb_splits();
    joins += velb_joins();
    rootSplits += velb_root_splits();
    EXPECT_EQ(velb_active_workers(), 0);
    EXPECT_EQ(velb_split_points_in_use(), 0);
    if (r.bestmove == "NULL") {
      EXPECT_TRUE(LegalMoves(pos.get()).empty()) << fen;
      continue;
    }
    bool legal = false;
    for (uint32 m : LegalMoves(pos.get())) legal |= MoveText(m) == r.bestmove;
    EXPECT_TRUE(legal) << fen << " " << r.bestmove << " (" << threads << " threads)";
  }
  EXPECT_GT(splits, (uint64)searches) << "the searches hardly split";
  if (SPLIT_AT_ROOT) {
    EXPECT_GT(rootSplits, 0u) << "no root ever split";
  }
  if (SPLIT_JOIN) {
    EXPECT_GT(joins, 0u) << "no idle thread ever joined a running split point";
  }
}

TEST_F(SmpTest, SplitWithEverySplitPointTakenContinuesAlone) {
  typePOS* R = PoolRoot(FENS[2], 2);
  typeNEXT N;
  CutPicker<WHITE>(R, N);
  for (SPLITPUNKT& sp : SplitPoints()) sp.aktiv = 1;
  int r = 12345;
  EXPECT_FALSE(VELB_SPLIT(R, &N, 16, 20, 20, SPLIT_CUT, &r));
  EXPECT_EQ(r, 12345);
  EXPECT_EQ(Working(0), R) << "the splitting thread works on its node again";
  EXPECT_EQ(Working(1), nullptr);
  for (typePOS& p : PoolRecords(1)) EXPECT_EQ(p.smp->used, 0);
  for (SPLITPUNKT& sp : SplitPoints()) sp.aktiv = 0;
  EndPool();
}

TEST_F(SmpTest, ThreadWithAllRecordsTakenGetsNoShare) {
  // Thread 1 has no free record: with only thread 0 besides it, nothing splits.
  typePOS* R = PoolRoot(FENS[2], 2);
  typeNEXT N;
  CutPicker<WHITE>(R, N);
  for (typePOS& p : PoolRecords(1)) p.smp->used = 1;
  int r;
  EXPECT_FALSE(VELB_SPLIT(R, &N, 16, 20, 20, SPLIT_CUT, &r));
  EXPECT_EQ(Working(0), R);
  for (typePOS& p : PoolRecords(0)) EXPECT_EQ(p.smp->used, &p == R ? 1 : 0);
  EndPool();

  // With thread 2 free as well, the node splits between threads 0 and 2.
  R = PoolRoot(FENS[2], 3);
  CutPicker<WHITE>(R, N);
  for (typePOS& p : PoolRecords(1)) p.smp->used = 1;
  const bool split = VELB_SPLIT(R, &N, 16, R->DYN->Value + 20000, R->DYN->Value + 20000, SPLIT_CUT, &r);
  EXPECT_TRUE(split);
  EXPECT_EQ(r, R->DYN->Value + 20000 - 1) << "no move reaches a bound that high";
  EXPECT_EQ(N.phase, FASE_0) << "every move was handed out";
  EXPECT_EQ(NextMove<WHITE>(R, &N), 0u) << "and a later request gets none either";
  EXPECT_EQ(ThreadNodes(1), 0u);
  EXPECT_GT(ThreadNodes(0) + ThreadNodes(2), 0u);
  EXPECT_EQ(Working(0), R);
  EndPool();
}

// A fail-high at a split point stops the other threads below the split node,
// with the split points below them, and leaves the thread that failed high
// and the split node alone.
TEST_F(SmpTest, FailHighStopsTheOtherSubtrees) {
  typePOS* R = PoolRoot(FENS[2], 4);
  EndPool();  // the links are set by hand below; no worker takes part
  typePOS* P0 = &PoolRecords(0)[1];
  typePOS *A = &PoolRecords(1)[1], *B = &PoolRecords(2)[1], *C = &PoolRecords(3)[1];
  typePOS *B2 = &PoolRecords(2)[2], *B3 = &PoolRecords(3)[2];
  for (typePOS* p : {P0, A, B, C, B2, B3}) {
    memcpy((void*)p, (void*)R, offsetof(typePOS, DYN));
    memcpy((void*)p->DYN_ROOT, (void*)(R->DYN - 1), 2 * sizeof(typeDYNAMIC));
    p->DYN = p->DYN_ROOT + 1;
    SetStop(p, false);
    for (typePOS*& c : p->smp->children) c = nullptr;
  }
  SPLITPUNKT* sp = &SplitPoints()[0];
  sp->beta = 50;
  sp->alpha = 50;
  sp->depth = 16;
  sp->node_type = SPLIT_CUT;
  sp->value = 49;
  sp->tot = 0;
  sp->move = 0;
  P0->smp->children[1] = A;
  P0->smp->children[2] = B;
  P0->smp->children[3] = C;
  for (typePOS* c : {A, B, C}) {
    c->smp->parent = P0;
    c->smp->SplitPoint = sp;
  }
  B->smp->children[2] = B2;  // B split deeper, and so did B's helper
  B2->smp->parent = B;
  B2->smp->children[3] = B3;
  B3->smp->parent = B2;

  const uint32 m = MoveOf(A, "g1h1");  // a quiet king move
  const uint16 before = HistoryOf(1)[A->sq[FROM(m)]][TO(m)];
  velb_fail_high(sp, A, m);
  EXPECT_EQ(sp->tot, 1);
  EXPECT_EQ(sp->move, m);
  EXPECT_EQ(sp->value, 50);
  EXPECT_GT(HistoryOf(1)[A->sq[FROM(m)]][TO(m)], before) << "the thread's own history slice";
  EXPECT_FALSE(Stopped(A));
  EXPECT_FALSE(Stopped(P0));
  for (typePOS* p : {B, C, B2, B3}) EXPECT_TRUE(Stopped(p));
  bool stored = false;
  ForEachMatch(A->DYN->HASH, [&](typeHash* e) { stored |= e->DepthLower == 16 && e->ValueUpper == 50 && e->move == m; });
  EXPECT_TRUE(stored) << "the cut point's lower bound";

  // A second fail-high, by a stopped thread, changes nothing.
  const uint32 other = MoveOf(C, "a1b1");
  velb_fail_high(sp, C, other);
  EXPECT_EQ(sp->move, m);

  for (typePOS* p : {P0, A, B, C, B2, B3}) {
    for (typePOS*& c : p->smp->children) c = nullptr;
    p->smp->parent = nullptr;
    p->smp->SplitPoint = nullptr;
  }
}

// Leaving a split point: the last thread to leave stores the point's result,
// unless a thread left it on a stop (its moves were not searched to the end,
// so the bound would ignore them) or it failed high.
TEST_F(SmpTest, LastThreadStoresOnlyAPointSearchedToItsEnd) {
  typePOS* R = PoolRoot(FENS[2], 4);
  EndPool();
  typePOS* P0 = &PoolRecords(0)[1];
  typePOS *A = &PoolRecords(1)[1], *B = &PoolRecords(2)[1];
  const uint32 good = MoveOf(R, "g1h1");
  struct Case {
    const char* name;
    int node_type;
    uint32 good_move;
    bool a_stopped;
    bool stored;
  };
  const Case cases[] = {
      {"all point, searched to its end", SPLIT_ALL, 0, false, true},
      {"all point, a sibling stopped", SPLIT_ALL, 0, true, false},
      {"cut point, searched to its end", SPLIT_CUT, 0, false, true},
      {"cut point, a sibling stopped", SPLIT_CUT, 0, true, false},
      {"PV point with a best move, searched to its end", SPLIT_PV, good, false, true},
      {"PV point with a best move, a sibling stopped", SPLIT_PV, good, true, false},
      {"PV point without a best move, a sibling stopped", SPLIT_PV, 0, true, false},
  };
  int depth = 30;
  for (const Case& c : cases) {
    depth += 2;  // each case its own hash depth
    for (typePOS* p : {P0, A, B}) {
      memcpy((void*)p, (void*)R, offsetof(typePOS, DYN));
      memcpy((void*)p->DYN_ROOT, (void*)(R->DYN - 1), 2 * sizeof(typeDYNAMIC));
      p->DYN = p->DYN_ROOT + 1;
      SetStop(p, false);
    }
    SPLITPUNKT* sp = &SplitPoints()[0];
    memset((void*)sp, 0, offsetof(SPLITPUNKT, splock));
    sp->alpha = sp->value = 10;
    sp->beta = c.node_type == SPLIT_PV ? 500 : 11;
    sp->depth = depth;
    sp->node_type = c.node_type;
    sp->good_move = c.good_move;
    for (typePOS* p : {A, B}) {
      p->smp->parent = P0;
      p->smp->SplitPoint = sp;
    }
    sp->childs = 2;  // A and B were given shares
    if (c.a_stopped) SetStop(A, true);
    velb_leave(A);  // A first, B the last to leave
    velb_leave(B);
    EXPECT_EQ(sp->childs, 0u) << c.name;
    bool stored = false;
    ForEachMatch(B->DYN->HASH, [&](typeHash* e) { stored |= e->DepthUpper == depth || e->DepthLower == depth; });
    EXPECT_EQ(stored, c.stored) << c.name;
    for (typePOS* p : {A, B}) {
      p->smp->parent = nullptr;
      p->smp->SplitPoint = nullptr;
    }
  }
}

// A PV split point whose moves raise alpha without failing high reports its
// best move to the split node (what internal iterative deepening reads).
TEST_F(SmpTest, PVSplitReportsItsBestMove) {
  for (const char* fen : {FENS[1], FENS[2], FENS[3]}) {
    typePOS* R = PoolRoot(fen, 2);
    typeNEXT N;
    if (R->wtm) CutPicker<WHITE>(R, N);
    else CutPicker<BLACK>(R, N);
    R->DYN[1].move = 0;
    int r = 0;
    const int ALPHA = R->DYN->Value - 20000, BETA = R->DYN->Value + 20000;
    ASSERT_TRUE(VELB_SPLIT(R, &N, 12, BETA, ALPHA, SPLIT_PV, &r)) << fen;
    EXPECT_GT(r, ALPHA) << fen;
    EXPECT_LT(r, BETA) << fen;
    const uint32 best = R->DYN[1].move;
    bool legal = false;
    for (uint32 m : LegalMoves(R)) legal |= best && (m & 0x7fff) == best;
    EXPECT_TRUE(legal) << fen << ": reported " << best;
    EndPool();
  }
}

// The root's late moves go to idle threads: a mate found by one of them,
// last in the root list, becomes the root's best move and leads the sorted
// list, every move gets its score, and a window the mate beats fails high.
TEST_F(SmpTest, RootSplitFindsALateBestMove) {
  if (!SPLIT_AT_ROOT) GTEST_SKIP() << "built without root splits";
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
  for (const int BETA : {VALUE_MATE, 300}) {
    NewGame(pos.get(), true);
    typePOS* R = PoolRoot(fen, 4);
    std::vector<uint32> moves;
    uint32 mate = 0;
    for (uint32 m : LegalMoves(R)) {
      if (MoveText(m & 0x7fff) == "h5f7") mate = m & 0x7fff;
      else moves.push_back(m & 0x7fff);
    }
    ASSERT_NE(mate, 0u);
    moves.push_back(mate);
    for (size_t i = 0; i < moves.size(); i++) CONTROL.root.move_list[i] = {moves[i], 0};
    CONTROL.root.move_list[moves.size()].move = 0;
    CONTROL.root.previous = 0;
    CONTROL.root.best_move = 0;
    CONTROL.root.start_clock = GetClock();
    const int v = RootWhite(R, -VALUE_MATE, BETA, 12);
    EXPECT_GT(velb_root_splits(), 0u) << "the root did not split";
    EXPECT_EQ(MoveText(CONTROL.root.best_move), "h5f7") << "beta " << BETA;
    EXPECT_EQ(MoveText(CONTROL.root.move_list[0].move & 0x7fff), "h5f7") << "beta " << BETA;
    if (BETA == VALUE_MATE) {
      EXPECT_EQ(v, VALUE_MATE - 1) << "mate in one";
      for (size_t i = 0; i < moves.size(); i++)
        EXPECT_NE(CONTROL.root.move_list[i].move >> 16, 0u) << "a root move without a score";
    } else {
      EXPECT_GE(v, BETA);
    }
    EXPECT_EQ(velb_split_points_in_use(), 0);
    EndPool();
  }
}

// Threads N stands for TitanicMode with TitanicCPUsSizings N (TitanicMode off
// for 1), and whichever thread option was set last decides the thread count
// of the next search.
TEST_F(SmpTest, ThreadOptionsLastSetDecides) {
  struct Case {
    std::vector<const char*> settings;
    int threads;
  };
  const Case cases[] = {
      {{"Threads value 8"}, 8},
      {{"Threads value 1"}, 1},
      {{"Threads value 64"}, 64},
      {{"TitanicMode value true", "TitanicCPUsSizings value 4", "Threads value 16"}, 16},
      {{"Threads value 16", "TitanicCPUsSizings value 3"}, 3},
      {{"Threads value 16", "TitanicMode value false"}, 1},
      {{"Threads value 1", "TitanicMode value true"}, 1},
      {{"Threads value 1", "TitanicCPUsSizings value 6", "TitanicMode value true"}, 6},
      {{"Threads value 12", "TitanicMode value false", "Threads value 2"}, 2},
  };
  for (const Case& c : cases) {
    SETTINGS.titanic_mode = false;
    SETTINGS.cpus = 1;
    std::string seen;
    for (const char* setting : c.settings) {
      std::string text = std::string(setting);
      SetOption(pos.get(), text.data());
      seen += std::string(setting) + "; ";
    }
    EXPECT_EQ(SETTINGS.titanic_mode ? (int)SETTINGS.cpus : 1, c.threads) << seen;
  }
}

// Lowering the thread count between searches leaves the surplus workers
// parked; raising it wakes them again.
TEST_F(SmpTest, ThreadCountBetweenSearches) {
  for (int threads : {4, 2, 1, 3, 4}) {
    PoolRoot(FENS[0], threads);
    EXPECT_EQ(velb_active_workers(), threads - 1);
    EXPECT_EQ(FreeThreads(), threads - 1);
    EndPool();
    EXPECT_EQ(velb_active_workers(), 0);
  }
  // A search with two threads leaves the counters of threads 2 and 3 alone.
  Run(FENS[1], "go depth 9", true, 4);
  const uint64 third = ThreadNodes(3);
  Run(FENS[1], "go depth 9", true, 2);
  EXPECT_EQ(ThreadNodes(3), third);
  EXPECT_GT(ThreadNodes(1), 0u);
}

// A worker at a node check with the search past a watched node limit waits
// until it is stopped or the limit is taken back; otherwise it goes on.
TEST_F(SmpTest, WorkerWaitsAtAPassedNodeLimitUntilStopped) {
  PoolRoot(FENS[0], 2);
  typePOS* W = &PoolRecords(1).back();  // a record no thread uses here
  SetStop(W, false);
  const sint64 start = SearchedNodes();
  velb_watch_node_limit(0);
  AddNodes(W, 5000);
  velb_node_limit_pause(W);  // no limit: returns at once
  velb_watch_node_limit(start + 6000);
  velb_node_limit_pause(W);  // below the limit: returns at once

  for (int ending = 0; ending < 2; ending++) {
    velb_watch_node_limit(start + 6000);
    AddNodes(W, 1000);
    std::atomic<bool> back{false};
    std::thread worker([&] {
      velb_node_limit_pause(W);
      back = true;
    });
    usleep(50000);
    EXPECT_FALSE(back.load()) << "past the limit the worker waits";
    if (ending == 0) SetStop(W, true);
    else velb_watch_node_limit(0);
    worker.join();
    EXPECT_TRUE(back.load());
    SetStop(W, false);
  }
  AddNodes(W, -7000);
  EndPool();
}

}  // namespace
