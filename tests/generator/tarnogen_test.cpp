// tarnogen through its binary, in scratch directories: bases built with their
// dependencies, checked move by move by --verify, known longest losses, and the
// command-line failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TarnoTotalBase.h"
#include "common_tarnogen.h"

namespace {

namespace fs = std::filesystem;

// Long names of a base (short name, or KK) and of its colour swap.
std::vector<std::string> Lunghi(const std::string& corto) {
  std::vector<std::string> out;
  char A[8] = {}, B[8] = {};
  std::snprintf(A, sizeof(A), "%s", corto.c_str());
  if (A[0] == 'K') un_windows(A);
  int s = 0;
  nome_canonico(A, &s);
  NOME_INVERSO(A, B);
  for (const char* n : {A, B}) {
    std::string alti = "K", bassi = "K";
    for (const char* c = n; *c; c++) (std::isupper((unsigned char)*c) ? alti : bassi) += (char)std::toupper(*c);
    out.push_back(alti + bassi);
  }
  return out;
}

// The named bases built again, with the options given (on disk unless --mem,
// on one thread or several; a NAME=VALUE first is set in the environment of
// the run), in a copy of the reference directory without them: every file must
// come out the same byte for byte, and no work file may be left.
void UgualeRicostruite(const Cartella& mem, const std::vector<std::string>& nomi,
                       const std::vector<std::string>& opzioni) {
  std::string variabile;
  if (!opzioni.empty() && opzioni[0].find('=') != std::string::npos) {
    variabile = opzioni[0].substr(0, opzioni[0].find('='));
    setenv(variabile.c_str(), opzioni[0].c_str() + variabile.size() + 1, 1);
  }
  Cartella d;
  fs::copy(mem.path() + "/TarnoTotalBase", d.path() + "/TarnoTotalBase", fs::copy_options::recursive);
  for (const std::string& n : nomi)
    for (const std::string& l : Lunghi(n))
      for (const char* men : {"3", "4"})
        for (const char* p : {"/COMP.", "/iCOMP."}) fs::remove(d.path() + "/TarnoTotalBase/" + men + p + l);
  std::vector<std::string> args(opzioni.begin() + !variabile.empty(), opzioni.end());
  args.insert(args.end(), nomi.begin(), nomi.end());
  ProcessResult r = Tarnogen(d.path(), args);
  if (!variabile.empty()) unsetenv(variabile.c_str());
  ASSERT_EQ(r.status, 0) << r.out;
  std::string come;
  for (const std::string& o : opzioni) come += " " + o;
  for (const char* men : {"3", "4"}) {
    const std::string dir = std::string("/TarnoTotalBase/") + men;
    EXPECT_TRUE(Contenuti(d.path() + dir) == Contenuti(mem.path() + dir)) << men << "-men files differ with" << come;
  }
}

// The reference is built in memory on one thread: on disk on one thread and on
// four, and in memory on four, the same files must come. A sanitizer build
// builds on disk on four threads only (the I/O thread, the worker and the
// compute threads together); the disk tests walk the one-thread disk path and
// the thread-sanitizer run the threaded one in memory. On disk on four threads
// the pages of the bases probed go at every round (a limit of 0), as they do
// in the large builds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const std::vector<std::vector<std::string>> RICOSTRUZIONI = {{"TARNOGEN_READER_LIMIT=0", "--threads", "4"}};
#else
const std::vector<std::vector<std::string>> RICOSTRUZIONI = {
    {"--threads", "1"}, {"TARNOGEN_READER_LIMIT=0", "--threads", "4"}, {"--mem", "--threads", "4"}};
#endif

void UgualeSuDisco(const Cartella& mem, const std::vector<std::string>& nomi) {
  for (const auto& o : RICOSTRUZIONI) UgualeRicostruite(mem, nomi, o);
}

int LossMax(const std::map<int, long long>& m) { return m.empty() ? -1 : m.rbegin()->first; }

void Verifica(const Cartella& c, const std::string& name) {
  ProcessResult r = Tarnogen(c.path(), {"--verify", name});
  EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
  EXPECT_NE(r.out.find(" 0 mismatches"), std::string::npos) << r.out;
}

TEST(Tarnogen, ThreeMenBasesAreConsistentAndKQKHasItsValues) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--threads", "1", "--recurse", "Q", "R", "B", "N", "P"});
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* f : {"Fine Q: ", "Fine R: ", "Fine B: ", "Fine N: ", "Fine P: "})
    EXPECT_NE(r.out.find(f), std::string::npos) << f;
  for (const char* n : {"Q", "R", "B", "N", "P", "KK"}) Verifica(c, n);

  // The queen side to move always wins or stands impossibly.
  std::map<int, long long> q = Conteggi(c.path(), "Q");
  EXPECT_EQ(q.size(), 2u);
  EXPECT_GT(q[0], 0);
  EXPECT_GT(q[1], 0);
  // The lone king: draws (stalemate or taking the queen), mates, losses up to 10 moves.
  std::map<int, long long> k = Conteggi(c.path(), "KKQ");
  EXPECT_GT(k[2], 0);
  EXPECT_GT(k[3], 0);
  EXPECT_EQ(LossMax(k), 3 + 10);
  EXPECT_EQ(k.count(1), 0u);
  // Bare kings and lone minor pieces are drawn wherever they are possible.
  EXPECT_EQ(Conteggi(c.path(), "KK"), (std::map<int, long long>{{2, 462}}));
  for (const char* n : {"KBK", "KKN"}) {
    std::map<int, long long> d = Conteggi(c.path(), n);
    EXPECT_EQ(d.size(), 2u) << n;
    EXPECT_GT(d[2], 0) << n;
  }
  // Only finished files stay behind.
  for (const std::string& f : c.files("TarnoTotalBase/3"))
    EXPECT_TRUE(f.rfind("COMP.", 0) == 0 || f.rfind("iCOMP.", 0) == 0) << f;
  UgualeSuDisco(c, {"KK", "Q", "R", "B", "N", "P"});
}

struct Lunga {
  const char* build;
  const char* loser;
  int moves;
};

class LongestLoss : public ::testing::TestWithParam<Lunga> {};

TEST_P(LongestLoss, MatchesTheKnownDistance) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--recurse", GetParam().build});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(LossMax(Conteggi(c.path(), GetParam().loser)), 3 + GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(Tarnogen, LongestLoss,
                         ::testing::Values(Lunga{"Q", "KKQ", 10}, Lunga{"R", "KKR", 16}, Lunga{"BB", "KKBB", 19},
                                           Lunga{"BN", "KKBN", 33}),
                         [](const auto& i) { return std::string(i.param.build); });

// The bases built again on disk in a sanitizer build, where a disk build is
// several times slower: the base with a pawn on each side, of the group the
// sanitizer run keeps (beside the 3-men bases, a pawn among them, of the test
// above). The optimised build does every 4-men base.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const std::vector<std::string> SU_DISCO = {"Pp"};
#else
const std::vector<std::string> SU_DISCO;  // all
#endif

// Every 4-men base in a few groups, each built with its dependencies in its own
// directory on one thread, checked by --verify and built again on disk and on
// several threads (the groups run in parallel under ctest).
class FourMen : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(FourMen, BuiltWithDependenciesVerifiedAndTheSameOnDisk) {
  Cartella c;
  std::vector<std::string> args = {"--mem", "--threads", "1", "--recurse"};
  for (const std::string& n : GetParam()) args.push_back(n);
  ProcessResult r = Tarnogen(c.path(), args);
  ASSERT_EQ(r.status, 0) << r.out;
  for (const std::string& n : GetParam()) Verifica(c, n);
  std::vector<std::string> disco;
  for (const std::string& n : GetParam())
    if (SU_DISCO.empty() || std::count(SU_DISCO.begin(), SU_DISCO.end(), n)) disco.push_back(n);
  if (!disco.empty()) UgualeSuDisco(c, disco);
}

INSTANTIATE_TEST_SUITE_P(
    Tarnogen, FourMen,
    ::testing::Values(std::vector<std::string>{"QQ", "QR", "QB", "QN"}, std::vector<std::string>{"RR", "RB", "RN", "BB"},
                      std::vector<std::string>{"BN", "NN", "Qq", "Qr", "Qb"},
                      std::vector<std::string>{"Qn", "Rr", "Rb", "Rn", "Bb", "Bn", "Nn"},
                      std::vector<std::string>{"QP", "Qp"}, std::vector<std::string>{"RP", "Rp"},
                      std::vector<std::string>{"BP", "Bp"}, std::vector<std::string>{"NP", "Np"},
                      std::vector<std::string>{"PP"}, std::vector<std::string>{"Pp"}),
    [](const auto& i) {
      std::string s;
      for (const std::string& n : i.param) s += n;
      return s;
    });

TEST(Tarnogen, SymmetricNameBuildsOneBase) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--recurse", "Rr"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(c.exists("TarnoTotalBase/4/iCOMP.KRKR"));
  EXPECT_TRUE(c.exists("TarnoTotalBase/4/COMP.KRKR"));
  EXPECT_EQ(c.files("TarnoTotalBase/4").size(), 2u);
}

TEST(Tarnogen, MissingDependencyWithoutRecurseBuildsNothing) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--mem", "QRr"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(HaRiga(r.out, "Needed dependency rR unavailable")) << r.out;
  EXPECT_EQ(r.out.find("Adding"), std::string::npos);
  EXPECT_FALSE(c.exists("TarnoTotalBase/5"));
}

TEST(Tarnogen, RecursionAnnouncesEachDependency) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--recurse", "Qr"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Promotions first (none), then captures: without Q the rook base, without r the queen base.
  const size_t a = r.out.find("Recursing r\n"), b = r.out.find("Recursing Q\n"), f = r.out.find("Fine Qr: ");
  EXPECT_NE(a, std::string::npos) << r.out;
  EXPECT_LT(a, b);
  EXPECT_LT(b, f);
}

TEST(Tarnogen, UnwritableBaseIsNotLeftBehind) {
  Cartella c;
  // The temporary index name is taken by a directory: the data file is written,
  // the index cannot be, and neither may be left for a later run.
  ASSERT_EQ(mkdir((c.path() + "/TarnoTotalBase").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((c.path() + "/TarnoTotalBase/3").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((c.path() + "/TarnoTotalBase/3/tmp.iCOMP.KQK").c_str(), 0777), 0);
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--recurse", "Q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Cannot write"), std::string::npos) << r.out;
  EXPECT_FALSE(c.exists("TarnoTotalBase/3/COMP.KQK"));
  EXPECT_FALSE(c.exists("TarnoTotalBase/3/iCOMP.KQK"));
  EXPECT_FALSE(c.exists("TarnoTotalBase/3/tmp.COMP.KQK"));
  ProcessResult s = Tarnogen(c.path(), {"--stats", "Q"});
  EXPECT_EQ(s.status, 1);
  EXPECT_TRUE(HaRiga(s.out, "File not found Q")) << s.out;
}

TEST(Tarnogen, BaseDirectoryThatIsAFileEndsTheBuild) {
  Cartella c;
  std::ofstream(c.path() + "/TarnoTotalBase") << "x";
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--recurse", "Q"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Cannot"), std::string::npos) << r.out;
}

struct Riga {
  std::vector<std::string> args;
  int status;
  const char* text;  // expected at the start of a line
};
// Names the case in test listings by its words (the default shows pointers).
void PrintTo(const Riga& r, std::ostream* o) {
  *o << "tarnogen";
  for (const std::string& a : r.args) *o << " " << a;
}

class CommandLine : public ::testing::TestWithParam<Riga> {};

TEST_P(CommandLine, StatusAndMessage) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.out;
  bool trovato = false;
  for (const std::string& l : Lines(r.out)) trovato |= l.rfind(GetParam().text, 0) == 0;
  EXPECT_TRUE(trovato) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Tarnogen, CommandLine,
    ::testing::Values(Riga{{"--help"}, 0, "Usage: tarnogen"}, Riga{{"Q", "--help"}, 0, "Usage: tarnogen"},
                      Riga{{"Q"}, 1, "Needed dependency KK unavailable"},
                      Riga{{"--mem", "KQRBNKQRBNKQRBNK"}, 1, "Base name too long"},
                      Riga{{"--stats", "KQK"}, 1, "File not found KQK"},
                      Riga{{"--verify", "Q"}, 1, "File not found Q"},
                      Riga{{"--verify", "KQK"}, 1, "File not found KQK"},
                      // Arguments are whole words: --mem2 is not --mem, and not a base name either.
                      Riga{{"--mem", "--mem2"}, 1, "Unknown option --mem2"}));

TEST(Tarnogen, TooManyNamesAreRefused) {
  Cartella c;
  std::vector<std::string> args = {"--mem"};
  for (int i = 0; i < 1025; i++) args.push_back("Q");
  ProcessResult r = Tarnogen(c.path(), args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Too many base names"), std::string::npos);
}

}  // namespace
