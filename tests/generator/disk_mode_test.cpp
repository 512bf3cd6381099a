// tarnogen on disk through its binary, interrupted at chosen points of a build:
// killed, its files limited in size (a full disk), its work files cut short.
// Whatever happens, no base that a later run registers may be incomplete or
// wrong, a failure ends with one line naming the file and status 1 with no
// work file left, and the same command run again builds exactly the files that
// --mem builds.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common_tarnogen.h"

namespace fs = std::filesystem;

namespace {

// KRK and KKR: a pair of two bases, sixteen win passes in the first loop, small
// enough to be built many times over.
const char* const BASE = "R";
const char* const DIR = "/TarnoTotalBase/3";
bool DellaCoppia(const std::string& f) {
  const size_t n = f.size();
  return n > 4 && (f.compare(n - 4, 4, ".KRK") == 0 || f.compare(n - 4, 4, ".KKR") == 0);
}

// The bare kings R depends on, and R itself built with --mem.
class DiskMode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rif_ = new Cartella;
    ProcessResult r = Tarnogen(rif_->path(), {"--mem", "--recurse", BASE});
    ASSERT_EQ(r.status, 0) << r.out;
    atteso_ = new std::map<std::string, std::string>(Contenuti(rif_->path() + DIR));
    ASSERT_EQ(atteso_->size(), 6u);  // the pair and the bare kings
  }
  static void TearDownTestSuite() {
    delete rif_;
    delete atteso_;
  }
  // A directory holding only the dependencies.
  static void Dipendenze(const Cartella& c) {
    fs::create_directories(c.path() + DIR);
    for (const auto& [nome, byte] : *atteso_)
      if (!DellaCoppia(nome)) fs::copy_file(rif_->path() + DIR + "/" + nome, c.path() + DIR + "/" + nome);
  }
  static std::map<std::string, std::string> Quattro(const Cartella& c) { return Contenuti(c.path() + DIR); }
  // Every index file present has its data file and both are the finished ones.
  static void NienteDiIncompleto(const Cartella& c, const std::string& quando) {
    std::map<std::string, std::string> f = Quattro(c);
    for (const auto& [nome, byte] : f) {
      if (nome.rfind("iCOMP.", 0) != 0) continue;
      EXPECT_EQ(byte, atteso_->at(nome)) << quando << ": " << nome;
      const std::string dati = nome.substr(1);
      ASSERT_TRUE(f.count(dati)) << quando << ": " << nome << " without its data file";
      EXPECT_EQ(f.at(dati), atteso_->at(dati)) << quando << ": " << dati;
    }
  }
  // The same command again builds the reference files and nothing else.
  static void DiNuovo(const Cartella& c, const std::string& quando) {
    ProcessResult r = Tarnogen(c.path(), {BASE});
    ASSERT_EQ(r.status, 0) << quando << "\n" << r.out;
    EXPECT_TRUE(Quattro(c) == *atteso_) << quando << ": files differ from --mem or work files are left";
  }
  // A failed run: status 1, its last line the one message, nothing of the pair left.
  static void Fallito(const Cartella& c, const ProcessResult& r, const std::string& inizio, const std::string& quando) {
    EXPECT_EQ(r.status, 1) << quando << "\n" << r.out;
    std::vector<std::string> righe = Lines(r.out);
    ASSERT_FALSE(righe.empty());
    const std::string& ultima = righe.back();
    EXPECT_EQ(ultima.rfind(inizio + "TarnoTotalBase/3/", 0), 0u) << quando << "\n" << r.out;
    int messaggi = 0;
    for (const std::string& l : righe) messaggi += l.rfind("Cannot ", 0) == 0;
    EXPECT_EQ(messaggi, 1) << quando << "\n" << r.out;
    for (const auto& [nome, byte] : Quattro(c))
      EXPECT_TRUE(!DellaCoppia(nome) && atteso_->count(nome)) << quando << ": " << nome << " left after the failure";
  }

  static Cartella* rif_;
  static std::map<std::string, std::string>* atteso_;
};
Cartella* DiskMode::rif_ = nullptr;
std::map<std::string, std::string>* DiskMode::atteso_ = nullptr;

// The n-th line that starts with p.
std::function<bool(const std::string&)> Riga(const std::string& p, int n) {
  auto visti = std::make_shared<int>(0);
  return [=](const std::string& l) { return l.rfind(p, 0) == 0 && ++*visti == n; };
}

void FermaE(pid_t pid, const std::function<void()>& f) {
  kill(pid, SIGSTOP);
  int st;
  waitpid(pid, &st, WUNTRACED);
  f();
  kill(pid, SIGCONT);
}

TEST_F(DiskMode, KilledAtAnyPointLeavesNothingRegisteredAndARerunStartsClean) {
  struct Punto {
    const char* nome;
    std::function<bool(const std::string&)> quando;
    int attesa_ms;  // after the line
  };
  // Points by output line (set-up, iterations of both loops, the last
  // iteration, a few milliseconds into finishing) and by time into the run.
  std::vector<Punto> punti = {
      {"first set-up", Riga("INIZ ", 1), 0},       {"second set-up", Riga("INIZ ", 2), 0},
      {"first loss pass", Riga("NON RIMA", 1), 0}, {"win passes", Riga("MARCO", 4), 0},
      {"later win passes", Riga("MARCO", 10), 0},  {"last win pass", Riga("MARCO 0", 2), 0},
      {"finishing", Riga("MARCO 0", 2), 1},        {"finishing", Riga("MARCO 0", 2), 3},
  };
  for (int ms : {5, 30}) punti.push_back({"timed", Riga("Adding", 1), ms});
  // On one thread at every point; on four (the compute threads beside the
  // worker and the I/O thread) at one point of each stage.
  std::vector<std::pair<const char*, Punto>> prove;
  for (const Punto& p : punti) prove.push_back({"1", p});
  for (int i : {0, 3, 5, 7, 8}) prove.push_back({"4", punti[i]});
  for (const auto& [fili, p] : prove) {
    const std::string quando =
        std::string(p.nome) + " +" + std::to_string(p.attesa_ms) + "ms on " + fili + " thread(s)";
    Cartella c;
    Dipendenze(c);
    ProcessResult r = TarnogenFinoA(c.path(), {"--threads", fili, BASE}, p.quando, [&](pid_t pid) {
      if (p.attesa_ms) usleep(1000 * p.attesa_ms);
      kill(pid, SIGKILL);
    });
    EXPECT_TRUE(r.status == -1 || r.status == 0) << quando << "\n" << r.out;
    NienteDiIncompleto(c, quando);
    DiNuovo(c, quando);  // over whatever the killed run left
  }
}

TEST_F(DiskMode, FullDiskEndsWithOneLineNamingTheFile) {
  // The file-size limit turns every later write past its first byte into a
  // failure, as a full disk would: at set-up, between the passes, while the
  // last pass drains and the bases are finished.
  const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> punti = {
      {"set-up", Riga("Adding", 1)}, {"passes", Riga("MARCO", 3)}, {"finishing", Riga("MARCO 0", 2)}};
  for (const auto& [quando, riga] : punti) {
    Cartella c;
    Dipendenze(c);
    ProcessResult r = TarnogenFinoA(c.path(), {BASE}, riga, [](pid_t pid) {
      struct rlimit l = {1, 1};
      prlimit(pid, RLIMIT_FSIZE, &l, nullptr);
    });
    Fallito(c, r, "Cannot write ", quando);
    DiNuovo(c, quando);
  }
}

TEST_F(DiskMode, WorkFilesCutShortAreReported) {
  Cartella c;
  Dipendenze(c);
  ProcessResult r = TarnogenFinoA(c.path(), {BASE}, Riga("MARCO", 2), [&](pid_t pid) {
    FermaE(pid, [&] {
      for (const auto& e : fs::directory_iterator(c.path() + DIR))
        for (const char* p : {"RIMA.", "VITT.", "PERD.", "MARC."})
          if (e.path().filename().string().rfind(p, 0) == 0) fs::resize_file(e.path(), 0);
    });
  });
  Fallito(c, r, "Cannot read ", "cut short");
  DiNuovo(c, "cut short");
}

}  // namespace
