// What `tarnogen --slurm` writes, without a cluster: one batch script per pair
// still missing with the options passed through, a submit script that queues
// them in dependency order (run here against stand-ins for sbatch, squeue and
// scancel), paths that cannot be carried refused, and the lock that keeps a
// second build of a pair out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "common_tarnogen.h"

namespace {

namespace fs = std::filesystem;

std::string Leggi(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void Scrivi(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms::owner_all);
}

// The lines of a text that start with p.
std::vector<std::string> Con(const std::string& text, const std::string& p) {
  std::vector<std::string> out;
  for (const std::string& l : Lines(text))
    if (l.rfind(p, 0) == 0) out.push_back(l);
  return out;
}

// The 3-men set and three 4-men pairs, with the bare kings and the bishop built
// already: their pairs get no script, every other one a script that runs the
// generator on that pair alone in the base directory, with the options given.
TEST(TarnogenSlurm, OneScriptPerMissingPairWithTheOptionsGiven) {
  Cartella c;
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "--recurse", "B"}).status, 0);
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--slurm", "out/jobs", "--partition", "big", "--time-limit", "4:00:00",
                                        "--sbatch-arg", "--account=tb", "--sbatch-arg", "--qos=long", "--all", "3",
                                        "Qr", "Rr", "Bn"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string base = fs::canonical(c.path()).string(), dir = base + "/out/jobs";
  std::vector<std::string> scritti = c.files("out/jobs");
  std::sort(scritti.begin(), scritti.end());
  EXPECT_EQ(scritti, (std::vector<std::string>{"KBKN.sh", "KNK.sh", "KPK.sh", "KQK.sh", "KQKR.sh", "KRK.sh",
                                               "KRKR.sh", "submit.sh"}));
  const std::string s = Leggi(dir + "/KQKR.sh");
  const std::vector<std::string> sbatch = Con(s, "#SBATCH ");
  ASSERT_EQ(sbatch.size(), 9u) << s;
  EXPECT_EQ(sbatch[0], "#SBATCH --job-name=tarnogen-KQKR");
  EXPECT_EQ(sbatch[2], "#SBATCH --cpus-per-task=1");
  // The estimate --jobs uses: some MB more than the 64 MB every process has.
  ASSERT_EQ(sbatch[3].rfind("#SBATCH --mem=", 0), 0u) << s;
  const long long mb = std::stoll(sbatch[3].substr(14));
  EXPECT_GT(mb, 64);
  EXPECT_EQ(sbatch[3], "#SBATCH --mem=" + std::to_string(mb) + "M");
  EXPECT_EQ(sbatch[4], "#SBATCH --output=" + dir + "/KQKR.out");
  EXPECT_EQ(std::vector<std::string>(sbatch.begin() + 5, sbatch.end()),
            (std::vector<std::string>{"#SBATCH --partition=big", "#SBATCH --time=4:00:00", "#SBATCH --account=tb",
                                      "#SBATCH --qos=long"}));
  EXPECT_EQ(Con(s, "cd "), std::vector<std::string>{"cd '" + base + "' || exit 1"});
  EXPECT_EQ(Con(s, "exec "), std::vector<std::string>{"exec '" + fs::canonical(TARNOGEN_BIN).string() + "' --mem --threads 1 'Qr'"});
  // A five-men pair, on disk.
  ProcessResult cinque = Tarnogen(c.path(), {"--slurm", "five", "--recurse", "QRr"});
  ASSERT_EQ(cinque.status, 0) << cinque.out;
  const std::vector<std::string> m = Con(Leggi(c.path() + "/five/KQRKR.sh"), "#SBATCH --mem=");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(Con(Leggi(c.path() + "/five/KQRKR.sh"), "exec ")[0].find("--mem"), std::string::npos);
  // Threads per pair: as many CPUs for the job, and the memory of the further threads.
  ProcessResult fili = Tarnogen(c.path(), {"--slurm", "threads", "--threads", "3", "--recurse", "QRr"});
  ASSERT_EQ(fili.status, 0) << fili.out;
  const std::string t = Leggi(c.path() + "/threads/KQRKR.sh");
  EXPECT_EQ(Con(t, "#SBATCH --cpus-per-task="), std::vector<std::string>{"#SBATCH --cpus-per-task=3"});
  EXPECT_GT(std::stoll(Con(t, "#SBATCH --mem=")[0].substr(14)), std::stoll(m[0].substr(14))) << t;
  EXPECT_NE(Con(t, "exec ")[0].find(" --threads 3 'QRr'"), std::string::npos) << t;
}

// Each script asks for the memory the plan of --jobs gives its pair and builds
// it in the same mode: in memory with --mem, on disk without, and with
// --max-memory in memory where the pair fits, else on disk (the whole 6-men
// set: 511 pairs, both modes).
struct Modo {
  std::vector<std::string> args;
  size_t coppie;
};
void PrintTo(const Modo& m, std::ostream* o) {
  for (const std::string& a : m.args) *o << a << ' ';
}
class SlurmScripts : public ::testing::TestWithParam<Modo> {};

TEST_P(SlurmScripts, AskForThePlannedMemoryInThePlannedMode) {
  Cartella c;
  std::vector<std::string> args = {"--plan"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  ProcessResult piano = Tarnogen(c.path(), args);
  ASSERT_EQ(piano.status, 0) << piano.out;
  // "Plan KQRKR: 3784704 positions, in memory, about 70 MB of memory and ..."
  std::map<std::string, std::pair<bool, long long>> pianificato;
  size_t in_memoria = 0;
  for (const std::string& l : Con(piano.out, "Plan K")) {
    const size_t due = l.find(':'), circa = l.find(", about ");
    ASSERT_NE(circa, std::string::npos) << l;
    const bool mem = l.find(" positions, in memory,") != std::string::npos;
    in_memoria += mem;
    pianificato[l.substr(5, due - 5)] = {mem, std::stoll(l.substr(circa + 8))};
  }
  ASSERT_EQ(pianificato.size(), GetParam().coppie) << piano.out;
  args[0] = "--slurm";
  args.insert(args.begin() + 1, "s");
  ProcessResult r = Tarnogen(c.path(), args);
  ASSERT_EQ(r.status, 0) << r.out;
  size_t script = 0, script_in_memoria = 0;
  for (const std::string& f : c.files("s")) {
    if (f == "submit.sh") continue;
    script++;
    const std::string s = Leggi(c.path() + "/s/" + f);
    // "# Builds KQRKR and KRKQR in ...": the plan names either base of the pair.
    std::istringstream b(Con(s, "# Builds ").at(0).substr(9));
    std::string primo, e, secondo;
    b >> primo >> e >> secondo;
    auto it = pianificato.find(primo);
    if (it == pianificato.end() && e == "and") it = pianificato.find(secondo);
    ASSERT_NE(it, pianificato.end()) << s;
    const bool mem = Con(s, "exec ").at(0).find(" --mem ") != std::string::npos;
    EXPECT_EQ(mem, it->second.first) << s;
    script_in_memoria += mem;
    // The plan shows whole megabytes rounded down, the script asks for them rounded up.
    const long long mb = std::stoll(Con(s, "#SBATCH --mem=").at(0).substr(14));
    EXPECT_GE(mb, it->second.second) << s;
    EXPECT_LE(mb, it->second.second + 1) << s;
  }
  EXPECT_EQ(script, GetParam().coppie);
  EXPECT_EQ(script_in_memoria, in_memoria);
}

INSTANTIATE_TEST_SUITE_P(Tarnogen, SlurmScripts,
                         ::testing::Values(Modo{{"--mem", "--recurse", "QRr"}, 7}, Modo{{"--recurse", "QRr"}, 7},
                                           Modo{{"--all", "6", "--max-memory", "3G"}, 511}),
                         [](const auto& i) { return std::to_string(i.index); });

// With --max-memory a job never asks for more: a pair gets fewer threads where
// the further ones would not fit (as a run of jobs gives it), the modes are
// those of one thread, and a pair that does not fit on one thread stops the
// plan before anything is written.
TEST(TarnogenSlurm, AJobAsksForNoMoreThanMaxMemory) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--threads", "8", "--slurm", "s", "--all", "6", "--max-memory", "3G"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::map<int, int> per_fili;
  int in_memoria = 0;
  for (const std::string& f : c.files("s")) {
    if (f == "submit.sh") continue;
    const std::string s = Leggi(c.path() + "/s/" + f);
    const int fili = std::stoi(Con(s, "#SBATCH --cpus-per-task=").at(0).substr(24));
    per_fili[fili]++;
    EXPECT_LE(std::stoll(Con(s, "#SBATCH --mem=").at(0).substr(14)), 3072) << s;
    EXPECT_NE(Con(s, "exec ").at(0).find(" --threads " + std::to_string(fili) + " "), std::string::npos) << s;
    in_memoria += Con(s, "exec ").at(0).find(" --mem ") != std::string::npos;
  }
  EXPECT_GT(per_fili[8], 0);
  EXPECT_LT(per_fili[8], (int)c.files("s").size() - 1);  // some get fewer
  int pianificate = 0;
  for (const std::string& l : Con(Tarnogen(c.path(), {"--plan", "--all", "6", "--max-memory", "3G"}).out, "Plan K"))
    pianificate += l.find(", in memory,") != std::string::npos;
  EXPECT_EQ(in_memoria, pianificate);
  r = Tarnogen(c.path(), {"--slurm", "t", "--all", "6", "--max-memory", "200M"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Con(r.out, "KNPKPP needs about ").size(), 1u) << r.out;
  EXPECT_NE(r.out.find(" MB even on one thread, more than the 200 MB of a job (--max-memory)\n"), std::string::npos);
  EXPECT_FALSE(c.exists("t"));
}

// Stand-ins for sbatch, squeue and scancel: each call is logged; sbatch hands
// out ids from 100 on; squeue reports the states in the file squeue.txt.
struct Slurm {
  Cartella c;
  std::string bin = c.path() + "/bin", log = c.path() + "/log";
  Slurm() {
    fs::create_directory(bin);
    Scrivi(bin + "/sbatch",
           "#!/bin/sh\nn=$(cat " + c.path() + "/n 2>/dev/null || echo 100)\necho $((n + 1)) > " + c.path() +
               "/n\necho \"sbatch $*\" | sed 's,/[^ ]*/,,' >> " + log + "\necho \"$n;velbrin\"\n");
    Scrivi(bin + "/squeue", "#!/bin/sh\ncat " + c.path() + "/squeue.txt 2>/dev/null\nexit 0\n");
    Scrivi(bin + "/scancel", "#!/bin/sh\necho \"scancel $*\" >> " + log + "\n");
  }
  ProcessResult Invia(const std::string& script) {
    fs::remove(log);
    ProcessResult r = RunProgram("/usr/bin/env", {"PATH=" + bin + ":/usr/bin:/bin", "sh", script}, "");
    r.err += Leggi(log);
    return r;
  }
};

// The first submission queues every missing pair after the jobs it needs; the
// next ones cancel the jobs still waiting, keep the running ones and submit
// again only the pairs still missing, also from scripts written again.
TEST(TarnogenSlurm, SubmitScriptQueuesInDependencyOrderAndResubmitsWhatIsMissing) {
  Slurm S;
  Cartella c;
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "--recurse", "N"}).status, 0);
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "--slurm", "jobs", "Qr", "Rr", "--recurse"}).status, 0);
  const std::string submit = c.path() + "/jobs/submit.sh";
  ProcessResult r = S.Invia(submit);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "KRK 100\nKQK 101\nKQKR 102\nKRKR 103\n");
  EXPECT_EQ(r.err,
            "sbatch --parsable KRK.sh\n"
            "sbatch --parsable KQK.sh\n"
            "sbatch --parsable --dependency=afterok:100:101 KQKR.sh\n"
            "sbatch --parsable --dependency=afterok:100 KRKR.sh\n");
  // KRK has failed, KQK is built and KQKR waits for good; KRKR is running.
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "Q"}).status, 0);
  Scrivi(S.c.path() + "/squeue.txt", "100 FAILED\n101 COMPLETED\n102 PENDING\n103 RUNNING\n");
  r = S.Invia(submit);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "KRK 104\nKQK present\nKQKR 105\nKRKR running 103\n");
  EXPECT_EQ(r.err,
            "scancel 102\n"
            "sbatch --parsable KRK.sh\n"
            "sbatch --parsable --dependency=afterok:104 KQKR.sh\n");
  // Scripts written again leave KQK out; the jobs of the earlier submissions
  // are still found by their pairs' names.
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "--slurm", "jobs", "Qr", "Rr", "--recurse"}).status, 0);
  Scrivi(S.c.path() + "/squeue.txt", "101 COMPLETED\n102 CANCELLED\n103 RUNNING\n104 RUNNING\n105 PENDING\n");
  r = S.Invia(submit);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "KRK running 104\nKQKR 106\nKRKR running 103\n");
  EXPECT_EQ(r.err, "scancel 105\nsbatch --parsable --dependency=afterok:104 KQKR.sh\n");
  // sbatch refusing a job stops the submission with a message.
  Scrivi(S.bin + "/sbatch", "#!/bin/sh\necho 'sbatch: error: invalid partition' >&2\nexit 1\n");
  r = S.Invia(submit);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("sbatch failed for KQKR"), std::string::npos) << r.err;
}

// A script directory or base directory whose path the scripts could not carry
// safely is refused in one line and nothing is written.
TEST(TarnogenSlurm, UnsafePathsRefused) {
  for (const char* d : {"a b", "a%j", "a'b", "a$b", "a\nb"}) {
    Cartella c;
    ProcessResult r = Tarnogen(c.path(), {"--mem", "--slurm", d, "Q", "--recurse"});
    EXPECT_EQ(r.status, 1) << d;
    EXPECT_EQ(Con(r.out, "--slurm: the script directory").size(), 1u) << r.out;
    EXPECT_FALSE(c.exists(d)) << d;
  }
  Cartella c;
  fs::create_directory(c.path() + "/my bases");
  ProcessResult r = Tarnogen(c.path() + "/my bases", {"--mem", "--slurm", "/tmp", "Q", "--recurse"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Con(r.out, "--slurm: the working directory").size(), 1u) << r.out;
}

// While another process holds the lock of a pair, a build of that pair stops
// at once, writes nothing and says why; the lock file goes with the build
// that held it.
TEST(TarnogenSlurm, APairBeingBuiltElsewhereIsNotBuiltAgain) {
  Cartella c;
  ASSERT_EQ(Tarnogen(c.path(), {"--mem", "KK"}).status, 0);
  const std::string lock = c.path() + "/TarnoTotalBase/3/LOCK.KKQ";
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  struct flock l {};
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_SETLK, &l), 0);
  // Either base of the pair names the same lock.
  for (const char* nome : {"Q", "KKQ"}) {
    ProcessResult r = Tarnogen(c.path(), {"--mem", nome});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(HaRiga(r.out, std::string("Not built ") + (nome[0] == 'Q' ? "KQK" : "KKQ") +
                                  ": another build of it holds TarnoTotalBase/3/LOCK.KKQ"))
        << r.out;
    EXPECT_FALSE(c.exists("TarnoTotalBase/3/COMP.KQK"));
  }
  close(fd);
  ProcessResult r = Tarnogen(c.path(), {"--mem", "Q"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(c.exists("TarnoTotalBase/3/COMP.KQK"));
  EXPECT_FALSE(c.exists("TarnoTotalBase/3/LOCK.KKQ"));
}

}  // namespace
