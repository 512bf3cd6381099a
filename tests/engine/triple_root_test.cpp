// A root the triple bases answer is searched without them, and only among the
// moves that keep its result: in process against the total bases over many
// positions of KQKR and the endings it reaches, and through the real binary
// from roots where a shallow search used to throw a win or a draw away.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "TarnoTotalBase.h"
#include "TarnoTotalBaseScore.h"
#include "board/make_move.h"
#include "engine_setup.h"
#include "engine_triple_basi.h"
#include "pipe_process.h"
#include "search/root_state.h"
#include "tablebase/TripleRootMoves.h"
#include "tablebase/tarno_settings.h"
#include "triple_accordo.h"
#include "uci/utility.h"

namespace {

// The result for the side to move by the total bases (which answer every
// position built here): +1 win, 0 draw, -1 loss.
int TotalResult(typePOS* P) {
  int t = 0;
  EXPECT_TRUE(TarnoTotalBaseScore(P, &t)) << triple_fen(P);
  return t == 1 ? 1 : t == 2 ? 0 : -1;
}

// The root side's result after the legal move m, by the total bases.
int ResultAfter(typePOS* P, uint32 m) {
  Make(P, m);
  const int r = -TotalResult(P);
  Undo(P, m);
  return r;
}

std::string Text(uint32 m) {
  char t[8];
  return Notate(m, t);
}

// The kept moves as the search sees them: every legal move while nothing is
// restricted.
std::set<uint32> Kept(const std::vector<uint32>& legal) {
  std::set<uint32> k;
  for (uint32 m : legal)
    if (RootKept(m)) k.insert(m);
  return k;
}

// Every legal move's result agrees with the total bases, the best of them is
// the root's own, and the moves kept are exactly those that reach it (none
// restricted when all do); a GUI list narrows them, and one that holds no
// such move is left alone. Both sides to move, the stronger and the weaker
// side, captures into three men and mates among the moves.
void KeptMovesAreThoseThatKeepTheTotalBasesResult() {
  testing::internal::CaptureStdout();
  SetTotalBaseCache(16);  // every block of these bases stays decoded
  testing::internal::GetCapturedStdout();
  TestPosition t;
  const struct {
    const char* material;
    uint64 whiteKing, blackKing;
  } materials[] = {
      {"Qr", SqSet[C3], SqSet[A8]},
      {"Rq", SqSet[B2], SqSet[D6]},
      {"Q", SqSet[B2], RankArray[0] | RankArray[1] | RankArray[2]},
      {"r", SqSet[E4], RankArray[5] | RankArray[6] | RankArray[7]},
  };
  SEARCH_TARNO_BASES = false;  // as after the root's exact evaluation
  uint64 positions = 0, restricted = 0, wrong = 0;
  std::string first;
  for (const auto& mat : materials) {
    triple_legali(t.get(), triple_pezzi(mat.material), mat.whiteKing, [&](typePOS* P) {
      const std::vector<uint32> legal = LegalMoves(P);
      if (legal.empty()) return;
      positions++;
      const int root = TotalResult(P);
      std::set<uint32> keep;
      std::vector<uint32> thrown;
      int best = -1;
      bool ok = true;
      for (uint32 m : legal) {
        const int r = ResultAfter(P, m);
        const TripleResult got = TripleRootResult(P, m);
        ok &= got == (r > 0 ? TRIPLE_WIN : r < 0 ? TRIPLE_LOSS : TRIPLE_DRAW);
        best = std::max(best, r);
        if (r == root) keep.insert(m);
        else thrown.push_back(m);
      }
      ok &= best == root;
      KeepTripleRootResult(P, nullptr);
      ok &= ROOT_KEEP.active == !thrown.empty();
      ok &= Kept(legal) == (thrown.empty() ? std::set<uint32>(legal.begin(), legal.end()) : keep);
      if (!thrown.empty()) {
        restricted++;
        const uint32 both[] = {thrown[0], *keep.begin(), 0}, none[] = {thrown[0], 0};
        KeepTripleRootResult(P, both);
        ok &= ROOT_KEEP.active && Kept(legal) == std::set<uint32>{*keep.begin()};
        KeepTripleRootResult(P, none);
        ok &= !ROOT_KEEP.active;
      }
      ok &= P->DYN == P->DYN_ROOT;
      if (!ok && wrong++ == 0) first = triple_fen(P);
    }, mat.blackKing);
  }
  SEARCH_TARNO_BASES = true;
  ROOT_KEEP.active = false;
  testing::internal::CaptureStdout();
  SetTotalBaseCache(1);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(restricted, positions / 10) << positions;
  EXPECT_EQ(wrong, 0u) << "first: " << first;
}

// The root moves of a fresh engine process with the triple bases of dir
// loaded (none when dir is empty).
class Engine {
 public:
  Engine(const std::string& dir, bool fourThreads = false) {
    if (!dir.empty()) e.Send("setoption name TarnoTripleBaseDirectory value " + dir);
    if (fourThreads) {
      e.Send("setoption name TitanicMode value true");
      e.Send("setoption name TitanicCPUsSizings value 4");
    }
    e.Send("isready");
    EXPECT_EQ(e.WaitFor("readyok", 60), "readyok");
  }
  // The best move of a search and the node count of its last report.
  std::pair<std::string, long> Go(const std::string& fen, const std::string& go) {
    e.Send("position fen " + fen);
    e.Send(go);
    std::vector<std::string> seen;
    const std::string best = e.WaitFor("bestmove ", 120, &seen);
    EXPECT_FALSE(best.empty()) << fen << " " << go;
    long nodes = -1;
    for (const std::string& l : seen)
      if (const size_t at = l.find(" nodes "); at != std::string::npos) nodes = std::atol(l.c_str() + at + 7);
    return {best.size() > 9 ? best.substr(9, best.find(' ', 9) - 9) : "", nodes};
  }
  EngineProcess e;
};

// Roots where a search without the bases (depth 2) played the move named
// `former`, which throws the result away; with the filter every answer keeps
// it: alone, with four threads, on the clock, and with a GUI's searchmoves
// (its list narrows the kept moves; a list without any of them stands).
void BinaryKeepsTheResultOfTheRoot(const std::string& dir) {
  const struct {
    const char* fen;
    const char* former;
  } roots[] = {
      {"k7/8/1r6/2Q5/4K3/8/8/8 w - - 0 1", "c5c7"},      // won, c5c7 draws
      {"8/8/2Q1K1r1/8/8/8/5k2/8 w - - 0 1", "e6e5"},     // drawn, e6e5 loses
      {"k7/2Q5/8/8/8/6K1/8/4r3 b - - 0 1", "e1e3"},      // drawn for the rook, e1e3 loses
      {"8/8/8/8/8/8/1Q1Krk2/8 w - - 0 1", "d2d3"},       // drawn, d2d3 loses
  };
  Engine alone(dir), four(dir, true);
  for (const auto& r : roots) {
    SCOPED_TRACE(r.fen);
    TestPosition t;
    t.SetFen(r.fen);
    const int root = TotalResult(t.get());
    std::vector<std::string> keep;
    uint32 formerMove = 0;
    for (uint32 m : LegalMoves(t.get())) {
      if (ResultAfter(t.get(), m) == root) keep.push_back(Text(m));
      if (Text(m) == r.former) formerMove = m;
    }
    ASSERT_NE(formerMove, 0u);
    ASSERT_LT(ResultAfter(t.get(), formerMove), root) << "the fixture shows the fault";
    auto keeps = [&](const std::string& mv) { return std::find(keep.begin(), keep.end(), mv) != keep.end(); };
    const std::string side = r.fen[std::string(r.fen).find(' ') + 1] == 'w' ? "wtime" : "btime";
    for (const std::string& go : {std::string("go depth 2"), "go " + side + " 2000 winc 0 binc 0"})
      EXPECT_TRUE(keeps(alone.Go(r.fen, go).first)) << go;
    EXPECT_TRUE(keeps(four.Go(r.fen, "go depth 6").first));
    // The GUI's list: the former move and the last kept one; then the former alone.
    const std::string last = keep.back();
    EXPECT_EQ(alone.Go(r.fen, "go depth 2 searchmoves " + std::string(r.former) + " " + last).first, last);
    EXPECT_EQ(alone.Go(r.fen, "go depth 2 searchmoves " + std::string(r.former)).first, r.former);
  }

  // A root answered while none of its moves is (only the base of the rook's
  // side to move is there): the search is the one without the bases.
  Cartella only;
  std::filesystem::create_directories(only.path() + "/3");
  std::filesystem::copy_file(dir + "/3/TRIPLE.Kwr", only.path() + "/3/TRIPLE.Kwr");
  Engine one(only.path()), none("");
  for (const char* fen : {"8/8/8/4k3/8/8/8/4K2R w - - 0 1", "8/8/3k4/8/8/5K2/8/R7 w - - 0 1"}) {
    const auto a = one.Go(fen, "go depth 8"), b = none.Go(fen, "go depth 8");
    EXPECT_EQ(a, b) << fen;
  }
  const auto eval = [](Engine& x) {
    x.e.Send("position fen 8/8/8/4k3/8/8/8/4K2R w - - 0 1");
    x.e.Send("eval");
    return std::atoi(x.e.WaitFor("info string eval ", 30).c_str() + 17);
  };
  EXPECT_GT(eval(one), 15000) << "the bases answer the root";
}

// Both on the same bases (built once: under the sanitizers the build is most
// of the time).
TEST(TripleRootMoves, KeepTheResultOfTheRoot) {
  TripleBasi basi({"Qr"}, {"Qr", "Rq"});
  {
    SCOPED_TRACE("in process");
    KeptMovesAreThoseThatKeepTheTotalBasesResult();
  }
  SCOPED_TRACE("the binary");
  BinaryKeepsTheResultOfTheRoot(basi.dir.path() + "/TarnoTripleBase");
}

}  // namespace
