// The engine's triple-base probe against the total bases over every legal
// position of the materials built here, and the exact scores it gives the
// evaluation and the search of the real binary. (Four threads at once: the
// parallel-search tests.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "common_process.h"
#include "common_tarnogen.h"
#include "pipe_process.h"
#include "engine_setup.h"
#include "engine_triple_basi.h"
#include "tablebase/TarnoTripleValue.h"
#include "tablebase/Tarno_glue.h"
#include "tablebase/tarno_settings.h"
#include "eval/evaluation.h"
#include "mobility.h"
#include "triple_accordo.h"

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
    SEARCH_TARNO_BASES = true;
    Eval(t.get(), -32000, 32000, 0);
    const int esatto = t->DYN->Value;
    EXPECT_EQ(t->DYN->exact, 1);
    EXPECT_GT(std::abs(esatto), 15000);
    SEARCH_TARNO_BASES = false;
    Eval(t.get(), -32000, 32000, 0);
    EXPECT_EQ(t->DYN->exact, 0);
    EXPECT_LT(std::abs(t->DYN->Value), 15000);
    EXPECT_EQ(t->DYN->Value > 0, esatto > 0) << "the normal evaluation sees the same side ahead";
    SEARCH_TARNO_BASES = true;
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

// The evaluation turns a base's answer into an exact score: the material plus
// or minus 21000 - 128 per man at the root, 0 for a draw. A search from a root
// the bases do not answer (a castling right) scores its moves exactly too.
TEST(TripleProbe, BinaryScoresWinsDrawsAndLossesExactly) {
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
}

}  // namespace
