// Builds and checks of several bases at once through tarnogen's binary: the
// files do not depend on the number of jobs, a base whose dependency failed
// is not started, and --verify over many names finds what a single check finds.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common_tarnogen.h"

namespace {

namespace fs = std::filesystem;

// Every file under dir/TarnoTotalBase by its path relative to dir, with its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir + "/TarnoTotalBase")) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    out[fs::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return out;
}

// Pawnless 4-men pairs with their dependencies, and every 3-men base (the
// pawn's promotions among them), built one at a time and four at a time.
TEST(TarnogenJobs, SameFilesWhateverTheNumberOfJobs) {
  const std::vector<std::string> nomi = {"--mem", "--recurse", "--all", "3", "Nn", "Bb", "Rr", "Bn", "Rb", "QN"};
  std::map<std::string, std::string> primi;
  for (const char* j : {"1", "4"}) {
    Cartella c;
    std::vector<std::string> args = nomi;
    args.insert(args.end(), {"--jobs", j});
    ProcessResult r = Tarnogen(c.path(), args);
    ASSERT_EQ(r.status, 0) << j << "\n" << r.out;
    // One build per pair, the 3-men pairs only because of --all.
    for (const char* n : {"KK", "Q", "R", "B", "N", "P", "Nn", "Bb", "Rr", "Bn", "Rb", "QN"}) {
      int volte = 0;
      for (const std::string& l : Lines(r.out)) volte += l.rfind(std::string("Fine ") + n + ": ", 0) == 0;
      EXPECT_EQ(volte, 1) << n << " with --jobs " << j;
    }
    const std::map<std::string, std::string> f = Files(c.path());
    EXPECT_EQ(f.size(), 2u * (11 + 9)) << j;  // two files per base
    if (primi.empty()) primi = f;
    else EXPECT_TRUE(f == primi) << "--jobs " << j << " wrote other bytes";
    ProcessResult v = Tarnogen(c.path(), {"--verify", "--jobs", j, "--all", "3", "Nn", "Rb", "QN"});
    EXPECT_EQ(v.status, 0) << v.out;
    int verificate = 0;
    for (const std::string& l : Lines(v.out)) verificate += l.rfind("Verify ", 0) == 0 && l.find(" 0 mismatches") != std::string::npos;
    EXPECT_EQ(verificate, 6 + 3) << v.out;
    // One check alone, on several threads.
    ProcessResult u = Tarnogen(c.path(), {"--verify", "--jobs", j, "QN"});
    EXPECT_EQ(u.status, 0) << u.out;
    EXPECT_TRUE(HaRiga(u.out, "Verify KQNK: 3784704 positions, 0 mismatches")) << u.out;
  }
}

// The 3-men queen pair cannot be written: everything that needs it is not
// started and named, the rest is built and sound, whatever the number of jobs.
TEST(TarnogenJobs, ABaseWhoseDependencyFailedIsNotStarted) {
  for (const char* j : {"1", "3"}) {
    Cartella c;
    for (const char* d : {"/TarnoTotalBase", "/TarnoTotalBase/3", "/TarnoTotalBase/3/tmp.iCOMP.KQK"})
      ASSERT_TRUE(fs::create_directory(c.path() + d));
    ProcessResult r = Tarnogen(c.path(), {"--mem", "--recurse", "--jobs", j, "Nn", "QP"});
    EXPECT_EQ(r.status, 1) << r.out;
    for (const char* riga : {"Not started QQ: its dependency Q failed", "Not started QP: its dependency QQ failed"})
      EXPECT_TRUE(HaRiga(r.out, riga)) << riga << "\n" << r.out;
    EXPECT_EQ(r.out.find("Fine QP"), std::string::npos) << r.out;
    EXPECT_FALSE(c.exists("TarnoTotalBase/4/COMP.KQPK"));
    EXPECT_TRUE(c.exists("TarnoTotalBase/4/COMP.KNKN")) << r.out;
    ProcessResult v = Tarnogen(c.path(), {"--verify", "--jobs", j, "Nn"});
    EXPECT_EQ(v.status, 0) << v.out;
    EXPECT_NE(v.out.find("Verify KNKN: "), std::string::npos) << v.out;
    EXPECT_NE(v.out.find(" 0 mismatches"), std::string::npos) << v.out;
  }
}

// A damaged base among sound ones: the check over many names at once fails,
// names the damaged base and still passes the others.
TEST(TarnogenJobs, VerifyOfManyNamesReportsEachBase) {
  Cartella c;
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "--all", "3"}).status, 0);
  ASSERT_TRUE(fs::remove(c.path() + "/TarnoTotalBase/3/iCOMP.KKR"));
  ProcessResult v = Tarnogen(c.path(), {"--verify", "--jobs", "3", "Q", "R", "B", "N", "P"});
  EXPECT_EQ(v.status, 1) << v.out;
  EXPECT_TRUE(HaRiga(v.out, "File not found KKR (colour swap of R)")) << v.out;
  for (const char* b : {"KQK", "KBK", "KNK", "KPK"})
    EXPECT_NE(v.out.find(std::string("Verify ") + b + ": "), std::string::npos) << b << "\n" << v.out;
}

// Memory is part of the schedule: a pair larger than the whole budget is not
// started, and a budget for one build at a time still builds everything.
// The threads of the pairs running at once, from the Started, Gave and
// Finished lines of standard error: the largest sum seen and every count a
// pair started with.
struct Fili {
  int massimo = 0;
  std::vector<int> per_coppia;
};
Fili FiliInUso(const std::string& err) {
  Fili f;
  std::map<std::string, int> in_corso;
  int somma = 0;
  for (const std::string& l : Lines(err)) {
    char nome[32];
    int n;
    if (std::sscanf(l.c_str(), "Started %31s on %d thread", nome, &n) == 2) {
      in_corso[nome] = n;
      somma += n;
      f.massimo = std::max(f.massimo, somma);
      f.per_coppia.push_back(n);
    } else if (std::sscanf(l.c_str(), "Gave %31s %d more thread", nome, &n) == 2) {
      in_corso[nome] += n;
      somma += n;
      f.massimo = std::max(f.massimo, somma);
    } else if (std::sscanf(l.c_str(), "Finished %31s in", nome) == 1 || std::sscanf(l.c_str(), "Failed %31s in", nome) == 1) {
      somma -= in_corso[nome];
      in_corso.erase(nome);
    }
  }
  return f;
}

// Jobs share the threads --jobs allows unless --threads says how many each
// gets; then --jobs defaults to the cores divided by it.
TEST(TarnogenJobs, ThreadsOfTheJobsRunningStayWithinTheCores) {
  struct Caso {
    std::vector<std::string> args;
    int massimo;     // threads of the pairs running at once, at most
    int per_coppia;  // every pair's threads (0: any)
  };
  cpu_set_t insieme;
  CPU_ZERO(&insieme);
  const int nostri = sched_getaffinity(0, sizeof(insieme), &insieme) == 0 ? CPU_COUNT(&insieme) : 1;
  for (const Caso& k : {Caso{{"--jobs", "3"}, 3, 0}, Caso{{"--jobs", "2", "--threads", "2"}, 4, 2},
                        Caso{{"--threads", "2"}, std::max(2, nostri / 2 * 2), 2}}) {
    Cartella c;
    std::vector<std::string> args = {"--mem", "--all", "3"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    ProcessResult r = Tarnogen(c.path(), args);
    ASSERT_EQ(r.status, 0) << r.out;
    const Fili f = FiliInUso(r.err);
    EXPECT_EQ(f.per_coppia.size(), 6u) << r.err;
    EXPECT_LE(f.massimo, k.massimo) << r.err;
    for (int n : f.per_coppia) {
      if (k.per_coppia) {
        EXPECT_EQ(n, k.per_coppia) << r.err;
      }
    }
    // The bare kings start alone and get every thread there is.
    if (!k.per_coppia) {
      EXPECT_EQ(f.per_coppia.front(), k.massimo) << r.err;
    }
  }
}

// Cores that no job waiting can take go to a pair still running in memory: it
// takes them at its next round and writes the same bytes as alone on one.
TEST(TarnogenJobs, ARunningPairGetsTheCoresLeftAndWritesTheSameBytes) {
  Cartella uno, tre;
  for (const Cartella* c : {&uno, &tre}) ASSERT_EQ(Tarnogen(c->path(), {"--mem", "--all", "3"}).status, 0);
  ASSERT_EQ(Tarnogen(uno.path(), {"--mem", "--threads", "1", "Qr"}).status, 0);
  // KQKR starts on one thread beside two three-men pairs of a few milliseconds.
  ProcessResult r = Tarnogen(tre.path(), {"--mem", "--jobs", "3", "Qr", "B", "N"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("Started KQKR on 1 thread"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Gave KQKR "), std::string::npos) << r.err;
  EXPECT_LE(FiliInUso(r.err).massimo, 3) << r.err;
  EXPECT_NE(r.out.find("\nNow on 3 threads\n"), std::string::npos) << r.out;
  EXPECT_TRUE(Files(tre.path()) == Files(uno.path())) << "a pair given threads wrote other bytes";
}

TEST(TarnogenJobs, MemoryBudget) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--recurse", "--jobs", "4", "--max-memory", "1M", "Q"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Not started KK: it needs about "), std::string::npos) << r.out;
  ProcessResult s = Tarnogen(c.path(), {"--mem", "--all", "3", "--jobs", "4", "--max-memory", "100M"});
  EXPECT_EQ(s.status, 0) << s.out;
  EXPECT_TRUE(HaRiga(s.out, "All bases of up to 3 men: 11 in all, 11 built, 0 already present, 0 failed")) << s.out;
}

// A job's memory counts its further threads: within a budget that one thread
// fits in and more do not, a pair gets fewer threads, and when --threads asks
// for four the build or check is not started.
TEST(TarnogenJobs, FurtherThreadsCountInTheMemoryBudget) {
  Cartella c;
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "--recurse", "Qr"}).status, 0);
  struct Caso {
    std::vector<std::string> args;
    int status;
    std::string riga;  // in standard error for a start, else in standard output
  };
  // KQKR with KKQR: about 69 MB built in memory and 73 MB checked on one thread.
  for (const Caso& k : {Caso{{"--mem", "--jobs", "4", "--max-memory", "71M", "Qr"}, 0, "Started KQKR on 1 thread:"},
                        Caso{{"--mem", "--threads", "4", "--max-memory", "71M", "Qr"}, 1,
                             "Not started Qr: it needs about "},
                        Caso{{"--verify", "--jobs", "2", "--threads", "4", "--max-memory", "75300K", "Qr", "Qr"}, 1,
                             "Not started Qr: it needs about "}}) {
    ProcessResult r = Tarnogen(c.path(), k.args);
    EXPECT_EQ(r.status, k.status) << r.out << r.err;
    const std::string& dove = k.riga.rfind("Started", 0) == 0 ? r.err : r.out;
    EXPECT_NE(dove.find(k.riga), std::string::npos) << k.args.back() << "\n" << r.out << r.err;
  }
}

}  // namespace

namespace {

// The processes whose working directory is dir.
int ProcessesIn(const std::string& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::error_code ec;
    const fs::path cwd = fs::read_symlink(e.path() / "cwd", ec);
    n += !ec && cwd == fs::path(dir);
  }
  return n;
}

// Killing the run kills the builds it started: none goes on writing into the
// directory, and what is there is what a killed build leaves.
TEST(TarnogenJobs, KilledRunTakesItsJobsWithIt) {
  Cartella c;
  ProcessResult r = TarnogenFinoA(
      c.path(), {"--mem", "--recurse", "--jobs", "4", "Rr", "Qq", "Bb", "Nn"},
      [](const std::string&) { return true; },
      [](pid_t pid) {
        usleep(300 * 1000);  // the 3-men bases are done, the 4-men pairs are being built
        kill(pid, SIGKILL);
      });
  EXPECT_EQ(r.status, -1) << r.out;
  // Killed with the run, the jobs are gone within milliseconds (a 4-men
  // pair left running would take a second or more).
  int left = 1;
  for (int i = 0; i < 20 && (left = ProcessesIn(fs::canonical(c.path()).string())) > 0; i++) usleep(10000);
  EXPECT_EQ(left, 0);
  // A run of the same command afterwards builds everything.
  ProcessResult again = Tarnogen(c.path(), {"--mem", "--recurse", "--jobs", "4", "Rr", "Qq", "Bb", "Nn"});
  EXPECT_EQ(again.status, 0) << again.out;
}

}  // namespace
