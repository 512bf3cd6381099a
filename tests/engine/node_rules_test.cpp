// Rules every node search shares: a stored bound that cuts the node off is
// kept young, and the take-back rule at a PV node.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/make_move.h"
#include "hash/Zobrist.h"
#include "search/cut_node.h"
#include "search/low_depth.h"
#include "search/node_steps.h"
#include "search/pv_node.h"
#include "search/qsearch.h"
#include "search/qsearch_pv.h"
#include "search/search_control.h"
#include "search/stop_check.h"
#include "search_fixture.h"

namespace {

class NodeRulesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartEngineTables(); }
  void SetUp() override {
    CONTROL.poll_input = false;
    CONTROL.root.analysing = false;  // an exact entry ends a PV node only outside analysis
    NewGame(pos.get(), true);
  }
  void TearDown() override { CONTROL.poll_input = true; }
  OwnedPosition pos;
};

// Every node kind that answers from a stored bound refreshes that entry's age
// to the current search's, so that the replacement keeps what is still used.
TEST_F(NodeRulesTest, HashCutOffRefreshesTheAge) {
  const char* const quiet = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const char* const inCheck = "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1";
  struct Case {
    const char* name;
    const char* fen;
    bool exact;  // the node answers only from an exact entry
    std::function<int(typePOS*)> search;
  };
  const Case cases[] = {
      {"Qsearch", quiet, false, [](typePOS* P) { return Qsearch<WHITE>(P, 100, 0); }},
      {"QsearchCheck", inCheck, false, [](typePOS* P) { return QsearchCheck<WHITE>(P, 100, 0); }},
      {"PVQsearch", quiet, false, [](typePOS* P) { return PVQsearch<WHITE>(P, 50, 100, 0); }},
      {"PVQsearchCheck", inCheck, false, [](typePOS* P) { return PVQsearchCheck<WHITE>(P, 50, 100, 0); }},
      {"LowDepth", quiet, false, [](typePOS* P) { return LowDepth<WHITE>(P, 100, 6); }},
      {"LowDepthCheck", inCheck, false, [](typePOS* P) { return LowDepthCheck<WHITE>(P, 100, 6); }},
      {"CutNode", quiet, false, [](typePOS* P) { return CutNode<WHITE>(P, 100, 10); }},
      {"CutNodeCheck", inCheck, false, [](typePOS* P) { return CutNodeCheck<WHITE>(P, 100, 10); }},
      {"PVNode", quiet, true, [](typePOS* P) { return PVNode<WHITE>(P, 50, 100, 10, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HashClear();
    typePOS* P = pos.Set(c.fen);
    const std::vector<uint32> legal = LegalMoves(P);
    ASSERT_FALSE(legal.empty());
    if (c.exact) HashExact(P, legal[0], 20, 500, FLAG_EXACT);
    else HashLower(P->DYN->HASH, legal[0], 20, 500);
    IncrementAge();
    const uint64 nodes = P->nodes;
    EXPECT_EQ(c.search(P), 500);
    EXPECT_EQ(P->nodes, nodes) << "answered from the table";
    int found = 0;
    ForEachMatch(P->DYN->HASH, [&](typeHash* e) {
      found++;
      EXPECT_EQ(e->age, AGE);
    });
    EXPECT_EQ(found, 1);
  }
}

// White's last move put the knight where a pawn attacks it, and Black's reply
// was a king step: taking the knight back (a3b1) saves it, but Black then
// repeats, so it is worth 0. A PV node must beat ALPHA, so from ALPHA = 0 on
// the take-back is not even searched (nothing is stored for the position it
// leads to); below 0 it is, and it is the best move.
TEST_F(NodeRulesTest, PVNodeSkipsTheTakeBackFromAlphaZero) {
  struct Case {
    int alpha;
    bool searched;
  };
  const Case cases[] = {{-1, true}, {0, false}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    HashClear();
    typePOS* P = pos.get();
    char text[] = "fen 4k3/8/2p5/3p4/1p6/8/2P5/1N2K3 w - - 0 1 moves b1a3 e8d7";
    InitPosition(P, text);
    const uint32 back = MoveOf(P, "a3b1");
    Make(P, back);
    const uint64 after = P->DYN->HASH;
    Undo(P, back);
    const int v = PVNode<WHITE>(P, c.alpha, 30000, 4, false);  // no internal deepening
    int stored = 0;
    ForEachMatch(after, [&](typeHash*) { stored++; });
    EXPECT_EQ(stored > 0, c.searched);
    if (c.searched) {
      EXPECT_EQ(MoveText(P->DYN[1].move), "a3b1");
      EXPECT_EQ(v, 0);
    }
  }
}

}  // namespace
