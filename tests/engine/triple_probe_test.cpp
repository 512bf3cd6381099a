// The engine's triple-base probe against the total bases over every legal
// position of the materials built here, and the exact scores it gives the
// evaluation and the search of the real binary, which keeps the bases' result
// at a root they answer. (Four threads at once: the parallel-search tests.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include "TarnoTotalBase.h"
#include "TarnoTotalBaseScore.h"
#include "TarnoTripleBase.h"
#include "board/make_move.h"
#include "common_process.h"
#include "common_tarnogen.h"
#include "pipe_process.h"
#include "engine_setup.h"
#include "engine_triple_basi.h"
#include "search/search_control.h"
#include "eval/TarnoTripleValue.h"
#include "tablebase/TripleRootMoves.h"
#include "tablebase/Tarno_glue.h"
#include "base/settings.h"
#include "eval/evaluation.h"
#include "mobility.h"
#include "triple_accordo.h"
#include "base/output.h"

namespace {

bool Sonda(typePOS* P, int* v) { return TRIPLE_VALUE(P, v); }

// Every 3-men material and two pairs of 4-men ones, one with a pawn: the probe
// gives the total bases' result on every legal position, either side to move
// (for 4 men those with the white king on files a to d, which covers every
// position up to its mirror image; the 3-men ones try every placement).
TEST(TripleProbe, AgreesWithTheTotalBasesEverywhere) {
  const auto t0 = std::chrono::steady_clock::now();
  TripleBasi basi({"Q", "R", "B", "N", "P", "Rp"},  // Rp brings Qr with it
            {"Q", "q", "R", "r", "B", "b", "N", "n", "P", "p", "Qr", "Rq", "Rp", "Pr"});
  EXPECT_NE(basi.caricamento.find(" TarnoTripleBases ("), std::string::npos) << basi.caricamento;
  EXPECT_EQ(basi.caricamento.find("damaged"), std::string::npos) << basi.caricamento;
  const auto t1 = std::chrono::steady_clock::now();
  TestPosition t;
  const uint64 sinistra = FileArray[0] | FileArray[1] | FileArray[2] | FileArray[3];
  for (const char* m : {"Q", "R", "B", "N", "P", "Qr", "Rp"}) {
    const std::vector<int> pezzi = triple_pezzi(m);
    const TripleConteggio c = triple_accordo(t.get(), pezzi, pezzi.size() > 1 ? sinistra : ~0ULL, Sonda);
    EXPECT_GT(c.posizioni, 0u) << m;
    EXPECT_EQ(c.mancanti, 0u) << m << " " << c.primo;
    EXPECT_EQ(c.sconosciute, 0u) << m << " " << c.primo;
    EXPECT_EQ(c.errori, 0u) << m << " " << c.primo;
  }
  const auto t2 = std::chrono::steady_clock::now();
  auto s = [](auto d) { return std::chrono::duration<double>(d).count(); };
  std::printf("bases built and loaded in %.1f s, positions compared in %.1f s\n", s(t1 - t0), s(t2 - t1));
}

// The bases of the tests below: kings with a rook, a bishop, a queen against
// a rook, and whatever these reach.
std::vector<std::string> TOTALI_PICCOLE = {"Q", "R", "B", "Qr"};
std::vector<std::string> TRIPLE_PICCOLE = {"Q", "q", "R", "r", "B", "b", "Qr", "Rq"};

// A search whose root the triple bases answer runs without them, and then the
// exact scores its root's evaluation (or an earlier search) left in the eval
// hash are not used either; with the bases on, the stored score is.
TEST(TripleProbe, EvalHashKeepsExactScoresToSearchesWithTheBases) {
  TripleBasi basi({"R"}, {"R", "r"});
  for (const char* fen : {"8/8/8/3k4/8/8/1R6/6K1 b - - 0 1", "8/8/8/3k4/8/8/1R6/6K1 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    TestPosition t;
    t.SetFen(fen);
    SETTINGS.search_tarno_bases = true;
    Eval(t.get(), -32000, 32000, 0);
    const int esatto = t->DYN->Value;
    EXPECT_EQ(t->DYN->exact, 1);
    EXPECT_GT(std::abs(esatto), 15000);
    SETTINGS.search_tarno_bases = false;
    Eval(t.get(), -32000, 32000, 0);
    EXPECT_EQ(t->DYN->exact, 0);
    EXPECT_LT(std::abs(t->DYN->Value), 15000);
    EXPECT_EQ(t->DYN->Value > 0, esatto > 0) << "the normal evaluation sees the same side ahead";
    SETTINGS.search_tarno_bases = true;
    Eval(t.get(), -32000, 32000, 0);
    EXPECT_EQ(t->DYN->Value, esatto);
    EXPECT_EQ(t->DYN->exact, 1);
  }
}

// Lines of the engine after loading the triple bases of dir.
class Motore {
 public:
  // Setting the directory loads the bases; the button loads them again.
  explicit Motore(const std::string& dir) {
    e.Send("setoption name TarnoTripleBaseDirectory value " + dir + "/TarnoTripleBase");
    e.Send("isready");
    EXPECT_EQ(e.WaitFor("readyok", 30), "readyok");
    e.Send("setoption name LoadTarnoTripleBases");
    e.Send("isready");
    caricamento = e.WaitFor("readyok", 30, &righe);
    EXPECT_EQ(caricamento, "readyok");
  }
  // The evaluation of a position (white view) and its material part.
  std::pair<int, int> Eval(const std::string& fen) {
    e.Send("position fen " + fen);
    e.Send("eval");
    const std::string v = e.WaitFor("info string eval ", 30);
    const std::string m = e.WaitFor("info string material ", 30);
    EXPECT_FALSE(v.empty() || m.empty()) << fen;
    return {std::atoi(v.c_str() + 17), std::atoi(m.c_str() + 21)};
  }
  // The score of the last report of a search and its best move.
  std::pair<int, std::string> Go(const std::string& fen, int depth) {
    e.Send("position fen " + fen);
    e.Send("go depth " + std::to_string(depth));
    std::vector<std::string> visti;
    const std::string best = e.WaitFor("bestmove ", 60, &visti);
    int score = 99999;
    for (const std::string& l : visti) {
      const size_t at = l.find(" score cp ");
      if (at != std::string::npos) score = std::atoi(l.c_str() + at + 10);
    }
    EXPECT_FALSE(best.empty()) << fen;
    return {score, best.size() > 9 ? best.substr(9, best.find(' ', 9) - 9) : ""};
  }
  EngineProcess e;
  std::string caricamento;
  std::vector<std::string> righe;
};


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
  SETTINGS.search_tarno_bases = false;  // as after the root's exact evaluation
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
      ok &= CONTROL.root.keep.active == !thrown.empty();
      ok &= Kept(legal) == (thrown.empty() ? std::set<uint32>(legal.begin(), legal.end()) : keep);
      if (!thrown.empty()) {
        restricted++;
        const uint32 both[] = {thrown[0], *keep.begin(), 0}, none[] = {thrown[0], 0};
        KeepTripleRootResult(P, both);
        ok &= CONTROL.root.keep.active && Kept(legal) == std::set<uint32>{*keep.begin()};
        KeepTripleRootResult(P, none);
        ok &= !CONTROL.root.keep.active;
      }
      ok &= P->DYN == P->DYN_ROOT;
      if (!ok && wrong++ == 0) first = triple_fen(P);
    }, mat.blackKing);
  }
  SETTINGS.search_tarno_bases = true;
  CONTROL.root.keep.active = false;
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
    // Every line of the root's result shows a searched depth and its move,
    // the roots that the filter restricts as the others.
    static const std::regex reported(R"(info multipv 1 .* depth ([1-9]\d*) pv [a-h][1-8][a-h][1-8].*)");
    for (const std::string& l : seen)
      if (l.rfind("info multipv", 0) == 0) {
        EXPECT_TRUE(std::regex_match(l, reported)) << fen << " " << go << ": " << l;
      }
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

// The evaluation turns a base's answer into an exact score: the material plus
// or minus 21000 - 128 per man at the root, 0 for a draw. A search from a root
// the bases do not answer (a castling right) scores its moves exactly too. A
// root the bases answer is searched without them, among the moves that keep
// its result (the two checks above, on the same bases: under the sanitizers
// their build is most of the time).
TEST(TripleProbe, BinaryScoresExactlyAndKeepsTheRootsResult) {
  TripleBasi basi(TOTALI_PICCOLE, TRIPLE_PICCOLE);
  Motore m(basi.dir.path());
  // The loader speaks in info strings; loading a second time registers each
  // base once, so the count is that of the files.
  int statistiche = 0;
  for (const std::string& l : m.righe) {
    if (l == "readyok") continue;
    EXPECT_EQ(l.rfind("info string ", 0), 0u) << l;
    if (l.find(" TarnoTripleBases (") != std::string::npos) {
      statistiche++;
      EXPECT_EQ(l.rfind("info string " + std::to_string(TRIPLE_PICCOLE.size()) + " TarnoTripleBases (", 0), 0u) << l;
    }
  }
  EXPECT_EQ(statistiche, 1);
  struct Caso {
    const char* fen;
    int esito;  // side to move: +1 wins, 0 draws, -1 loses
    int uomini;
  } casi[] = {
      {"8/8/8/4k3/8/8/8/4K2R w - - 0 1", 1, 3},
      {"8/8/8/4k3/8/8/8/4K2R b - - 0 1", -1, 3},
      {"8/8/8/3k4/8/8/8/2B1K3 w - - 0 1", 0, 3},
      {"4k2r/2Q5/3K4/8/8/8/8/8 b - - 0 1", -1, 4},
      {"4k3/8/8/8/8/8/1Q6/4K2r w - - 0 1", 0, 4},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.fen);
    const auto [eval, materiale] = m.Eval(c.fen);
    const bool bianco = std::strstr(c.fen, " w ") != nullptr;
    const int X = 21000 - 128 * c.uomini;
    const int proprio = (bianco ? materiale : -materiale) + (c.esito > 0 ? X : c.esito < 0 ? -X : 0);
    EXPECT_EQ(eval, c.esito ? (bianco ? proprio : -proprio) : 0);
  }
  // In process: five men in check are resolved through their evasions, a
  // castling right is never answered.
  const struct {
    const char* fen;
    bool noto;
    int v;
  } sonde[] = {
      {"k7/1Q6/8/6K1/8/7q/8/3R4 b - - 0 1", true, 1},   // one evasion, Kxb7, into a won KQKR
      {"k7/1Q6/1K6/8/8/8/3r3q/8 b - - 0 1", true, -1},  // mated: no evasion
      {"8/8/8/4k3/8/8/8/4K2R w K - 0 1", false, 0},
      {"8/8/8/4k3/8/8/8/4K2R w - - 0 1", true, 1},
  };
  for (const auto& c : sonde) {
    TestPosition t;
    t.SetFen(c.fen);
    Mobility(t.get());
    int v = 9;
    EXPECT_EQ(TRIPLE_VALUE(t.get(), &v), c.noto) << c.fen;
    if (c.noto) {
      EXPECT_EQ(v, c.v) << c.fen;
    }
    EXPECT_EQ(t.get()->DYN, t.get()->DYN_ROOT) << "the probe leaves the position as it found it";
  }

  // Without the bases the same positions are evaluated as usual.
  EngineProcess senza;
  senza.Send("position fen 8/8/8/4k3/8/8/8/4K2R w - - 0 1");
  senza.Send("eval");
  const std::string v = senza.WaitFor("info string eval ", 30);
  EXPECT_LT(std::atoi(v.c_str() + 17), 2000) << v;

  // Roots with a castling right are not answered; every move leaves the right
  // behind and reaches an exactly valued position one ply down.
  const int M_KRK = m.Eval("8/8/8/4k3/8/8/8/4K2R w - - 0 1").second;
  const auto vinto = m.Go("8/8/8/4k3/8/8/8/4K2R w K - 0 1", 4);
  EXPECT_GT(vinto.first, 20000);
  EXPECT_LE(vinto.first, M_KRK + 21000 - 128 * 3 - 64);
  const int M_KQKR = m.Eval("4k2r/2Q5/3K4/8/8/8/8/8 b - - 0 1").second;
  const auto perso = m.Go("4k2r/2Q5/3K4/8/8/8/8/8 b k - 0 1", 4);
  EXPECT_LT(perso.first, -20000);
  EXPECT_GE(perso.first, -(M_KQKR + 21000 - 128 * 4));
  // The rook's check from h1 saves the draw; every other move loses.
  const auto patta = m.Go("4k2r/8/8/8/8/8/1Q6/4K3 b k - 0 1", 4);
  EXPECT_EQ(patta.second, "h8h1");
  EXPECT_LE(std::abs(patta.first), 10);

  {
    SCOPED_TRACE("root moves in process");
    KeptMovesAreThoseThatKeepTheTotalBasesResult();
  }
  SCOPED_TRACE("root moves of the binary");
  BinaryKeepsTheResultOfTheRoot(basi.dir.path() + "/TarnoTripleBase");
}

}  // namespace
