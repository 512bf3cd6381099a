// Triple bases from tarnogen: dependencies, the files and messages of the
// builder, the generator's own probe against the total bases, and --probe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "Tarno_build.h"
#include "Tarno_sonda.h"
#include "common_tarnogen.h"
#include "triple_accordo.h"

namespace {

std::vector<uint8> File(const Cartella& c, const std::string& rel) {
  std::ifstream f(c.path() + "/" + rel, std::ios::binary);
  return std::vector<uint8>(std::istreambuf_iterator<char>(f), {});
}

// Lines of the output that start with prefix, in order.
std::vector<std::string> Righe(const std::string& out, const std::string& prefix) {
  std::vector<std::string> r;
  for (const std::string& l : Lines(out))
    if (l.rfind(prefix, 0) == 0) r.push_back(l);
  return r;
}

// One directory with the total bases of the 3-men materials, shared by the
// tests of this file that need no more.
class TripleGen : public ::testing::Test {
 protected:
  static Cartella* dir;
  static void SetUpTestSuite() {
    dir = new Cartella;
    ProcessResult r = Tarnogen(dir->path(), {"--mem", "--recurse", "Q", "R", "B", "N", "P"});
    ASSERT_EQ(r.status, 0) << r.out;
  }
  static void TearDownTestSuite() { delete dir; }
};
Cartella* TripleGen::dir = nullptr;

// Without --recurse the first missing dependency is named and nothing is
// built; with it the dependencies come first, depth first, in the order of
// the checks: promotions (the name, then its colour swap), then captures.
TEST_F(TripleGen, DependenciesComeFirst) {
  ProcessResult r = Tarnogen(dir->path(), {"--TarnoTripleBase", "P"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "Needed dependency Q unavailable")) << r.out;
  EXPECT_FALSE(dir->exists("TarnoTripleBase/3/TRIPLE.Kwp"));
  EXPECT_TRUE(Righe(r.out, "TarnoTriple_fare").empty());

  r = Tarnogen(dir->path(), {"--TarnoTripleBase", "--recurse", "P"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Righe(r.out, "Recursing "), (std::vector<std::string>{"Recursing Q", "Recursing q", "Recursing R",
                                                                   "Recursing r", "Recursing B", "Recursing b",
                                                                   "Recursing N", "Recursing n"}));
  const std::vector<std::string> fatte = Righe(r.out, "TarnoTriple_fare ");
  ASSERT_EQ(fatte.size(), 9u);
  EXPECT_EQ(fatte.back(), "TarnoTriple_fare Kwp");
  // --noload-triple: the bases just built are not read, so they are missing again.
  r = Tarnogen(dir->path(), {"--noload-triple", "--TarnoTripleBase", "P"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "Needed dependency Q unavailable")) << r.out;
  EXPECT_EQ(r.out.find("Reading directory TarnoTripleBase"), std::string::npos) << r.out;
  // A capture leaves the other side to move, so its base is needed in both colours.
  r = Tarnogen(dir->path(), {"--TarnoTripleBase", "Pq"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "Needed dependency Qq unavailable")) << r.out;

  // Names that are not triple bases are refused; the file form only goes
  // with --TarnoTripleBase.
  for (const char* bad : {"Xy", "Kwx", ""}) {
    r = Tarnogen(dir->path(), {"--TarnoTripleBase", bad});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.out.find("Not a base name"), std::string::npos) << r.out;
  }
  r = Tarnogen(dir->path(), {"--TarnoTripleBase", "QRRr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "Not a triple-base name: QRRr")) << r.out;
  r = Tarnogen(dir->path(), {"--mem", "Kwq"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Not a base name: \"Kwq\""), std::string::npos) << r.out;
  r = Tarnogen(dir->path(), {"--TarnoTripleBase", "Kwq"});
  EXPECT_EQ(r.status, 0) << r.out;
  // A material without its total base is not built.
  r = Tarnogen(dir->path(), {"--TarnoTripleBase", "--recurse", "RR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "Needed total base RR unavailable")) << r.out;
  EXPECT_FALSE(dir->exists("TarnoTripleBase/4/TRIPLE.Kwrwr"));
}

// A triple base may be named in the long form of the total bases as well:
// the same material, the same file, the same messages as its short name.
TEST_F(TripleGen, LongNamesNameTheSameBases) {
  const struct {
    const char* lungo;
    const char* corto;
    const char* file;  // written, or null when the build stops at a message
  } casi[] = {{"krk", "R", "TRIPLE.Kwr"}, {"KRPKR", "RPr", nullptr}};
  for (const auto& c : casi) {
    SCOPED_TRACE(c.lungo);
    Cartella a, b;
    for (Cartella* x : {&a, &b})
      std::filesystem::copy(dir->path() + "/TarnoTotalBase", x->path() + "/TarnoTotalBase",
                            std::filesystem::copy_options::recursive);
    const ProcessResult ra = Tarnogen(a.path(), {"--TarnoTripleBase", c.lungo});
    const ProcessResult rb = Tarnogen(b.path(), {"--TarnoTripleBase", c.corto});
    EXPECT_EQ(ra.status, rb.status) << ra.out;
    EXPECT_EQ(Righe(ra.out, "Needed "), Righe(rb.out, "Needed "));
    EXPECT_EQ(Righe(ra.out, "Not a triple-base name"), std::vector<std::string>());
    if (c.file) {
      EXPECT_EQ(ra.status, 0) << ra.out;
      EXPECT_EQ(File(a, std::string("TarnoTripleBase/3/") + c.file), File(b, std::string("TarnoTripleBase/3/") + c.file));
      EXPECT_GE(File(a, std::string("TarnoTripleBase/3/") + c.file).size(), 2u);
    } else {
      EXPECT_EQ(ra.status, 1) << ra.out;
      EXPECT_FALSE(Righe(ra.out, "Needed ").empty()) << ra.out;
    }
  }
}

// The files and figures of the 3-men bases: one value gives a two-byte file,
// the counts add up to the positions, and the loaded bases agree with the
// total bases through the generator's own probe.
TEST_F(TripleGen, ThreeMenBasesFilesAndAgreement) {
  ProcessResult r = Tarnogen(dir->path(), {"--TarnoTripleBase", "--recurse", "Q", "q", "R", "r", "B", "b", "N",
                                           "n", "P", "p"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(File(*dir, "TarnoTripleBase/3/TRIPLE.Kwq"), (std::vector<uint8>{1, 0}));
  EXPECT_EQ(File(*dir, "TarnoTripleBase/3/TRIPLE.Kwr"), (std::vector<uint8>{1, 0}));
  EXPECT_EQ(File(*dir, "TarnoTripleBase/3/TRIPLE.Kwn"), (std::vector<uint8>{2, 0}));
  EXPECT_EQ(File(*dir, "TarnoTripleBase/3/TRIPLE.Kbb"), (std::vector<uint8>{2, 0}));
  EXPECT_GT(File(*dir, "TarnoTripleBase/3/TRIPLE.Kwp").size(), 16u);
  // Each base's figures: every position counted once, one line per figure.
  const std::vector<std::string> tot = Righe(r.out, "tot:");
  ASSERT_EQ(tot.size(), 10u);
  for (const std::string& l : tot) {
    int a, b;
    ASSERT_EQ(std::sscanf(l.c_str(), "tot:%d/%d", &a, &b), 2) << l;
    EXPECT_EQ(a, b) << l;
    EXPECT_TRUE(b == 29568 || b == 86688) << l;
  }
  EXPECT_TRUE(HaRiga(r.out, "s0 210:18492/0/0")) << r.out;
  EXPECT_TRUE(HaRiga(r.out, "mal:11076 sc:0 cat:0/0 rip:18491 TTB:1")) << r.out;
  // Building again replaces the file and leaves the others alone.
  const std::vector<uint8> p = File(*dir, "TarnoTripleBase/3/TRIPLE.Kwp");
  r = Tarnogen(dir->path(), {"--TarnoTripleBase", "P"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(File(*dir, "TarnoTripleBase/3/TRIPLE.Kwp"), p);
  EXPECT_EQ(dir->files("TarnoTripleBase/3").size(), 10u);

  // In process: the generator's probe over every legal 3-men position.
  static bool pronto = false;
  if (!pronto) tarnogen_iniz(), pronto = true;
  testing::internal::CaptureStdout();
  TarnoTotal_svuota();
  CleanupTriple();
  std::snprintf(TOTAL_BASE_DIRECTORY, sizeof(TOTAL_BASE_DIRECTORY), "%s/TarnoTotalBase", dir->path().c_str());
  std::snprintf(TRIPLE_DIR, sizeof(TRIPLE_DIR), "%s/TarnoTripleBase", dir->path().c_str());
  const bool tutte[7] = {true, true, true, true, true, true, true};
  carica_basi(true, tutte, true);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(NUM_TRIPLE_BASES, 10);
  std::unique_ptr<typeDYNAMIC[]> pila(new typeDYNAMIC[MAX_STACK]());
  std::unique_ptr<typePOS> pos(new typePOS());
  pos->DYN = pos->DYN_ROOT = pila.get();
  for (const char* m : {"Q", "R", "B", "N", "P"}) {
    const TripleConteggio c = triple_accordo(pos.get(), triple_pezzi(m), ~0ULL, triple_valore);
    EXPECT_GT(c.posizioni, 50000u) << m;
    EXPECT_EQ(c.mancanti + c.sconosciute + c.errori, 0u) << m << " " << c.primo;
  }
  CleanupTriple();
  TarnoTotal_svuota();
}

// --probe: one line per position in the order given, the total-base byte with
// its meaning and the triple result; a FEN it cannot read gives its reason
// and exit status 1, the other lines still printed.
TEST_F(TripleGen, ProbeCommand) {
  ProcessResult r = Tarnogen(dir->path(), {"--TarnoTripleBase", "--recurse", "Q", "q", "P", "p"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> fens = {
      "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",
      "8/8/8/4k3/8/8/8/4K2Q b - - 0 1",
      "k7/1Q6/1K6/8/8/8/8/8 b - -",
      "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1",
      "8/8/8/4k3/8/8/8/4K2R w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "8/8/8/4k3/8/8/8/R3K3 w Q - 0 1",
  };
  std::vector<std::string> a = {"--probe"};
  a.insert(a.end(), fens.begin(), fens.end());
  r = Tarnogen(dir->path(), a);
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> attese = {
      fens[0] + ": total 1 (win), triple win",
      fens[1] + ": total 12 (loss in 9), triple loss",
      fens[2] + ": total 3 (loss in 0), triple loss",
      fens[3] + ": total 2 (draw), triple draw",
      fens[4] + ": total 1 (win), triple win",
      fens[5] + ": not in a base",
      fens[6] + ": not in a base",  // the bases know nothing of castling
  };
  std::vector<std::string> righe;
  for (const std::string& l : Lines(r.out))
    if (l.find(": ") != std::string::npos && l.find('/') < l.find(": ")) righe.push_back(l);
  EXPECT_EQ(righe, attese) << r.out;

  // Triple bases alone; then a FEN that cannot be read among good ones.
  r = Tarnogen(dir->path(), {"--noload", "--probe", fens[0], "8/8/8 w", fens[3], "8/8/8/8/8/8/8/KQkr4 w - -",
                             "8/8/8/4k3/8/8/8/4K2Q w - e3 0 1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, fens[0] + ": triple win")) << r.out;
  EXPECT_TRUE(HaRiga(r.out, "8/8/8 w: bad FEN: the placement does not have 8 ranks of 8 squares")) << r.out;
  EXPECT_TRUE(HaRiga(r.out, fens[3] + ": triple draw")) << r.out;
  EXPECT_TRUE(HaRiga(r.out, "8/8/8/8/8/8/8/KQkr4 w - -: bad FEN: the side not to move is in check")) << r.out;
  EXPECT_TRUE(HaRiga(r.out, "8/8/8/4k3/8/8/8/4K2Q w - e3 0 1: bad FEN: no pawn can just have passed the "
                            "en-passant square")) << r.out;
  // Total bases alone.
  r = Tarnogen(dir->path(), {"--noload-triple", "--probe", fens[1]});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(HaRiga(r.out, fens[1] + ": total 12 (loss in 9)")) << r.out;
  r = Tarnogen(dir->path(), {"--probe"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "--probe needs at least one FEN")) << r.out;

  // With --syzygy the tables' WDL and DTZ (as the library's command-line
  // probe gives them) come beside the own answer.
  if (access((std::string(VELBRIN_SYZYGY_DIR) + "/KQvK.rtbw").c_str(), R_OK) != 0) {
    printf("no Syzygy test tables in %s: --probe --syzygy not run\n", VELBRIN_SYZYGY_DIR);
    return;
  }
  r = Tarnogen(dir->path(), {"--probe", "--syzygy", VELBRIN_SYZYGY_DIR, fens[0], fens[1], fens[3], fens[6],
                             "8/1r6/8/4R3/6K1/1B6/8/5k2 w - - 0 1"});
  EXPECT_EQ(r.status, 0) << r.out;
  for (const std::string& want : std::vector<std::string>{
           fens[0] + ": total 1 (win), triple win; syzygy win, dtz 13",
           fens[1] + ": total 12 (loss in 9), triple loss; syzygy loss, dtz 18",
           fens[3] + ": total 2 (draw), triple draw; syzygy draw, dtz 0",
           fens[6] + ": not in a base; not in the Syzygy tables",
           "8/1r6/8/4R3/6K1/1B6/8/5k2 w - - 0 1: not in a base; syzygy cursed win, dtz 110"})
    EXPECT_TRUE(HaRiga(r.out, want)) << want << "\n" << r.out;
  r = Tarnogen(dir->path(), {"--probe", fens[0], "--syzygy"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "--syzygy needs a folder")) << r.out;
}

// The FEN reader refuses what is not a legal position, with the reason.
TEST(TripleSonda, FenReasons) {
  static bool pronto = false;
  if (!pronto) tarnogen_iniz(), pronto = true;
  const struct {
    const char* fen;
    const char* motivo;  // null: read
  } casi[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", nullptr},
      {"4k3/8/8/8/8/8/4P3/4K3 b", nullptr},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", nullptr},
      {"4k3/8/8/8/8/8/4P3/4K3", "a FEN needs the placement and the side to move"},
      {"4k3/8/8/8/8/8/4P3/4K3 x", "the side to move is neither w nor b"},
      {"4k3/8/8/8/8/8/4P3/4K2 w", "the placement does not have 8 ranks of 8 squares"},
      {"4k3/8/8/8/8/8/4P3/4K33 w", "a rank of the placement has more than 8 squares"},
      {"4k3/8/8/8/8/8/4P3/4K3/8 w", "a rank of the placement does not have 8 squares"},
      {"4k3/8/8/8/8/8/4X3/4K3 w", "unknown character in the placement"},
      {"4k3/8/8/8/8/8/8/4K2P w", "a pawn on the first or last rank"},
      {"4k3/8/8/8/8/8/8/4KK2 w", "each side needs exactly one king"},
      {"8/8/8/8/8/8/8/4K3 w", "each side needs exactly one king"},
      {"4k3/8/8/8/8/8/8/4K3 w K", "a castling right without its king and rook in place"},
      {"4k3/8/8/8/8/8/8/4K2R w KK", "a castling right is given twice"},
      {"4k3/8/8/8/8/8/8/4K2R w X", "the castling rights are neither - nor letters of KQkq"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - e6 0 1", "no pawn can just have passed the en-passant square"},
      {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", "no pawn can just have passed the en-passant square"},
      {"4k3/8/8/8/8/8/8/4K2R w - z9", "the en-passant square is not a square of the third or sixth rank"},
      {"4k2R/8/8/8/8/8/8/4K3 w", "the side not to move is in check"},
  };
  std::unique_ptr<typeDYNAMIC[]> pila(new typeDYNAMIC[4]());
  typePOS P = {};
  P.DYN = P.DYN_ROOT = pila.get();
  for (const auto& c : casi) {
    std::string motivo;
    const bool ok = leggi_fen(c.fen, &P, &motivo);
    EXPECT_EQ(ok, c.motivo == nullptr) << c.fen << ": " << motivo;
    if (c.motivo) {
      EXPECT_EQ(motivo, c.motivo) << c.fen;
    }
  }
  // An en-passant square is kept only where a pawn can take.
  std::string m;
  ASSERT_TRUE(leggi_fen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", &P, &m));
  EXPECT_EQ(P.DYN->ep, D6);
  ASSERT_TRUE(leggi_fen("4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", &P, &m));
  EXPECT_EQ(P.DYN->ep, 0);
}

}  // namespace
