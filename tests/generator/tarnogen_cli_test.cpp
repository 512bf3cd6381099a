// tarnogen's command line through its binary: words that are neither options
// nor base names, messages that name the missing base, --help and --version,
// and --all with its counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "common_tarnogen.h"
#include "version.h"

namespace {

// Each test runs the tarnogen binary in a Cartella and judges it from outside, by exit status,
// printed lines and the files left behind. Two parameterised suites, for refused command lines and
// for plans, pass a table of argument lists through one body each. The build tests run several
// commands in the same directory, so a later run meets what an earlier one built or what the test
// removed in between. Output is mostly matched by the beginning of a line, which leaves times and
// sizes free to vary; Conta does this when the number of such lines matters.
int Conta(const std::string& out, const std::string& inizio) {
  int n = 0;
  // A search that may match only at position 0 is a prefix test, so a line adds at most 1 however
  // often the text recurs in it.
  for (const std::string& l : Lines(out)) n += l.rfind(inizio, 0) == 0;
  return n;
}

// A row pairs a full argument list with the beginning of its message. Some rows stop before the
// range or the quoted word, as "--jobs takes a number of jobs" does, and so check only which rule
// refused the line.
struct Rifiuto {
  std::vector<std::string> args;
  const char* riga;  // the whole output is one line starting with this
};

// The fixture keeps no state: every row runs in a Cartella of its own, so rows can be added or
// reordered freely.
class Refused : public ::testing::TestWithParam<Rifiuto> {};

// A refused command line says so in one line before anything is loaded or built.
TEST_P(Refused, OneLineAndNothingBuilt) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), GetParam().args);
  EXPECT_EQ(r.status, 1) << r.out;
  const std::vector<std::string> righe = Lines(r.out);
  // This must be an ASSERT: the next check reads righe[0], which does not exist when the run
  // printed nothing.
  ASSERT_EQ(righe.size(), 1u) << r.out;
  EXPECT_EQ(righe[0].rfind(GetParam().riga, 0), 0u) << r.out;
  // One line of output does not prove that nothing was touched, so the directory that builds write
  // to must be absent as well.
  EXPECT_FALSE(c.exists("TarnoTotalBase"));
}

// Numbers are tried just outside their range and with trailing characters: 2 and 7 for the range 3
// to 6, 1025 for a limit of 1024, and "3x", which starts with a valid 3 and must still be refused.
// An option that needs a value takes the next word whatever it looks like, so in "--all --mem" the
// complaint is about "--mem" as a number. Several bad words stand behind valid ones, to show that
// the whole line is checked before any of it is acted on.
INSTANTIATE_TEST_SUITE_P(
    Tarnogen, Refused,
    ::testing::Values(Rifiuto{{"--bogus"}, "Unknown option --bogus"}, Rifiuto{{"--mem", "--bogus"}, "Unknown option --bogus"},
                      Rifiuto{{"--mem", "--mem2"}, "Unknown option --mem2"},
                      Rifiuto{{"--mem", "Q", "-q"}, "Unknown option -q"},
                      Rifiuto{{"XYZ"}, "Not a base name: \"XYZ\""}, Rifiuto{{"--mem", "XYZ"}, "Not a base name: \"XYZ\""},
                      Rifiuto{{"0000"}, "Not a base name: \"0000\""}, Rifiuto{{"--mem", "0000"}, "Not a base name: \"0000\""},
                      Rifiuto{{"--mem", "Q0"}, "Not a base name: \"Q0\""},
                      Rifiuto{{"--mem", "--recurse", "Q", "QRBNP"}, "Not a base name: \"QRBNP\""},
                      Rifiuto{{"--mem", ""}, "Not a base name: \"\""}, Rifiuto{{"--stats", "K"}, "Not a base name: \"K\""},
                      Rifiuto{{"--verify", "KQKK"}, "Not a base name: \"KQKK\""},
                      Rifiuto{{"--mem", "KQRBNPK"}, "Not a base name: \"KQRBNPK\""},
                      Rifiuto{{"--mem", "KQXK"}, "Not a base name: \"KQXK\""},
                      // A bad word refuses the whole line, --help included.
                      Rifiuto{{"--help", "XYZ"}, "Not a base name: \"XYZ\""},
                      Rifiuto{{"--mem", "--all"}, "--all needs a value: --all N"},
                      Rifiuto{{"--mem", "--all", "2"}, "--all takes a number of men from 3 to 6, not \"2\""},
                      Rifiuto{{"--mem", "--all", "7"}, "--all takes a number of men from 3 to 6"},
                      Rifiuto{{"--mem", "--all", "3x"}, "--all takes a number of men from 3 to 6"},
                      Rifiuto{{"--mem", "--jobs"}, "--jobs needs a value: --jobs J"},
                      Rifiuto{{"--mem", "--jobs", "0", "Q"}, "--jobs takes a number of jobs from 1 to 1024, not \"0\""},
                      Rifiuto{{"--verify", "--jobs", "-2", "Q"}, "--jobs takes a number of jobs"},
                      Rifiuto{{"--mem", "--jobs", "4x", "Q"}, "--jobs takes a number of jobs"},
                      Rifiuto{{"--mem", "--threads"}, "--threads needs a value: --threads T"},
                      Rifiuto{{"--mem", "--threads", "0", "Q"}, "--threads takes a number of threads from 1 to 1024, not \"0\""},
                      Rifiuto{{"--mem", "--threads", "1025", "Q"}, "--threads takes a number of threads from 1 to 1024"},
                      Rifiuto{{"--verify", "--threads", "2k", "Q"}, "--threads takes a number of threads"},
                      Rifiuto{{"--mem", "--max-memory", "lots", "Q"}, "--max-memory takes a size such as 8G"},
                      Rifiuto{{"--mem", "--max-memory", "0", "Q"}, "--max-memory takes a size such as 8G"},
                      Rifiuto{{"--mem", "--max-memory", "8T", "Q"}, "--max-memory takes a size such as 8G"},
                      Rifiuto{{"--mem", "--max-memory", "99999999999G", "Q"}, "--max-memory takes a size such as 8G"},
                      Rifiuto{{"--all", "--mem"}, "--all takes a number of men from 3 to 6, not \"--mem\""},
                      Rifiuto{{"--plan", "--stats", "Q"}, "--plan shows the plan of a build: it does not go with"},
                      Rifiuto{{"--plan", "--verify", "--all", "3"}, "--plan shows the plan of a build"},
                      Rifiuto{{"--mem", "--stats", "--all", "3"}, "--all builds or checks total bases: it does not go with"},
                      // Nothing from an option reaches a batch script unchecked.
                      Rifiuto{{"--slurm", "j", "--partition", "a;reboot", "Q"}, "--partition takes a Slurm partition name"},
                      Rifiuto{{"--slurm", "j", "--partition", "-x", "Q"}, "--partition takes a Slurm partition name"},
                      Rifiuto{{"--slurm", "j", "--partition", "a b", "Q"}, "--partition takes a Slurm partition name"},
                      Rifiuto{{"--slurm", "j", "--time-limit", "1:00\n#SBATCH --wrap=x", "Q"}, "--time-limit takes a Slurm time"},
                      Rifiuto{{"--slurm", "j", "--time-limit", "$(id)", "Q"}, "--time-limit takes a Slurm time"},
                      Rifiuto{{"--slurm", "j", "--sbatch-arg", "--wrap=rm", "Q"}, "--sbatch-arg --wrap=rm: the scripts set --wrap"},
                      // sbatch takes the beginning of a long option for the whole.
                      Rifiuto{{"--slurm", "j", "--sbatch-arg", "--dep=afterok:1", "Q"}, "--sbatch-arg --dep=afterok:1: the scripts set --dependency"},
                      Rifiuto{{"--slurm", "j", "--sbatch-arg", "--ch=/", "Q"}, "--sbatch-arg --ch=/: the scripts set --chdir"},
                      Rifiuto{{"--slurm", "j", "--sbatch-arg", "-D/", "Q"}, "--sbatch-arg takes one long sbatch option"},
                      Rifiuto{{"--slurm", "j", "--sbatch-arg", "--comment=$(id)", "Q"}, "--sbatch-arg takes one long sbatch option"},
                      Rifiuto{{"--slurm", "j", "--sbatch-arg", "--comment='a b'", "Q"}, "--sbatch-arg takes one long sbatch option"},
                      Rifiuto{{"--slurm", "j", "--sbatch-arg", "--x=`id`", "Q"}, "--sbatch-arg takes one long sbatch option"},
                      Rifiuto{{"--partition", "p", "Q"}, "--partition, --time-limit and --sbatch-arg go with --slurm DIR"},
                      Rifiuto{{"--slurm", "j", "--verify", "Q"}, "--slurm writes scripts that build total bases"},
                      Rifiuto{{"--slurm", "j", "--jobs", "2", "Q"}, "--slurm writes scripts that build total bases"},
                      Rifiuto{{"--slurm", "j", "--plan", "Q"}, "--slurm writes scripts that build total bases"},
                      Rifiuto{{"--slurm", "j"}, "--slurm needs --all N or base names"},
                      Rifiuto{{"--slurm", "j", "Q;id"}, "Not a base name: \"Q;id\""}),
    [](const auto& i) {
      // GoogleTest wants unique names made of letters, digits and underscores. The index in front
      // keeps rows apart whose arguments differ only in punctuation; the first row, "--bogus",
      // becomes "0___bogus".
      std::string s = std::to_string(i.index);
      // The underscore put before each argument marks where it starts, and an empty argument still
      // leaves that mark. The cast is needed because std::isalnum is undefined for a negative
      // char.
      for (const std::string& a : i.param.args)
        for (char ch : "_" + a) s += std::isalnum((unsigned char)ch) ? ch : '_';
      return s;
    });

// Every option the help lists is accepted (with a value where it shows one),
// and the help lists every option there is.
TEST(TarnogenHelp, ListsEveryOptionAndOnlyOptionsThatParse) {
  Cartella c;
  ProcessResult h = Tarnogen(c.path(), {"--help"});
  ASSERT_EQ(h.status, 0);
  ASSERT_EQ(h.out.rfind("Usage: tarnogen", 0), 0u) << h.out;
  // An option is taken to be the first word of a help line when that word begins with "--"; lines
  // that begin otherwise are skipped. The layout of the help text is therefore part of what this
  // test relies on.
  std::vector<std::string> elencate;
  for (const std::string& l : Lines(h.out)) {
    std::istringstream in(l);
    std::string parola, valore;
    if (!(in >> parola) || parola.rfind("--", 0) != 0) continue;
    elencate.push_back(parola);
    std::vector<std::string> args = {parola};
    // A value is shown in upper case after the option word.
    const std::map<std::string, std::string> esempi = {{"N", "3"}, {"J", "2"}, {"T", "2"}, {"SIZE", "1G"},
                                                           {"DIR", "."}, {"NAME", "p"}, {"TIME", "9"}, {"ARG", "--qos=q"}};
    // For an option without a value the second word is already its description, so it counts only
    // if it is one of the placeholders above. A new placeholder in the help needs an example
    // there, one that passes the option's own check; otherwise the option is tried without its
    // value.
    if (in >> valore && esempi.count(valore)) args.push_back(esempi.at(valore));
    // With --help last, an accepted line prints the help and builds nothing, while a bad word
    // would still refuse the line. Output equal to the plain help therefore shows that the option
    // parsed. It also means --partition may stand here without --slurm, which a build command line
    // may not do.
    args.push_back("--help");
    ProcessResult r = Tarnogen(c.path(), args);
    EXPECT_EQ(r.status, 0) << l << "\n" << r.out;
    EXPECT_EQ(r.out, h.out) << l;
  }
  // The loop above sees only what the help prints, so an option dropped from the help would pass
  // unnoticed. This hand-kept list catches that, and a new option has to be added to it.
  for (const char* o : {"--mem", "--recurse", "--all", "--jobs", "--threads", "--max-memory", "--plan", "--slurm", "--partition", "--time-limit", "--sbatch-arg", "--stats", "--verify", "--noload", "--noload3", "--noload4",
                        "--noload5", "--noload6", "--noload-triple", "--TarnoTripleBase", "--help", "--version"})
    EXPECT_NE(std::find(elencate.begin(), elencate.end(), o), elencate.end()) << o;
  EXPECT_FALSE(c.exists("TarnoTotalBase"));
}

TEST(TarnogenHelp, VersionIsOneLine) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--version"});
  EXPECT_EQ(r.status, 0);
  // The whole output is compared, so an extra line or a missing newline fails. Taking the version
  // from the macro spares this test an edit at each release.
  EXPECT_EQ(r.out, std::string("tarnogen ") + VELBRIN_VERSION + "\n");
}

// The messages about a missing base name it, the bare kings by their long name.
TEST(Tarnogen, MissingBasesAreNamed) {
  Cartella c;
  // The directory is empty and --recurse is not given, so the bare kings that Q depends on are
  // neither found nor built.
  ProcessResult q = Tarnogen(c.path(), {"--mem", "Q"});
  EXPECT_EQ(q.status, 1);
  EXPECT_TRUE(HaRiga(q.out, "Needed dependency KK unavailable")) << q.out;
  // The dependency has to be missed before the pair is begun, hence no "Adding" line.
  EXPECT_EQ(q.out.find("Adding"), std::string::npos) << q.out;
  ProcessResult v = Tarnogen(c.path(), {"--verify", "KQK"});
  EXPECT_EQ(v.status, 1);
  EXPECT_TRUE(HaRiga(v.out, "File not found KQK")) << v.out;
  ProcessResult k = Tarnogen(c.path(), {"--mem", "--recurse", "N"});
  // The newline in the searched text ends the name, so a longer one such as KKN cannot match. The
  // short name of the bare kings is empty and would leave nothing to read in these messages.
  EXPECT_NE(k.out.find("Recursing KK\n"), std::string::npos) << k.out;
  EXPECT_NE(k.out.find("Fine KK: "), std::string::npos) << k.out;
}

// The arguments leave out --plan, which the test body puts in front of every row.
struct Piano {
  std::vector<std::string> args;
  std::vector<std::string> righe;  // lines the plan must have
};

class Plan : public ::testing::TestWithParam<Piano> {};

// --plan prints each pair's mode and estimates and builds nothing; --all 6
// puts a pair in memory where it fits within --max-memory, else on disk.
TEST_P(Plan, PrintsEachPairsModeAndBuildsNothing) {
  Cartella c;
  std::vector<std::string> args = {"--plan"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  ProcessResult r = Tarnogen(c.path(), args);
  EXPECT_EQ(r.status, 0) << r.out;
  // The newline in front ties each text to the start of a line, while its end stays open for
  // estimates that may change. A line that opens the output would not be found this way.
  for (const std::string& l : GetParam().righe)
    EXPECT_NE(r.out.find("\n" + l), std::string::npos) << l << "\n" << r.out;
  // "Fine" is what a finished build prints, so its absence and the missing directory together show
  // that only the plan was made.
  EXPECT_EQ(r.out.find("Fine "), std::string::npos) << r.out;
  EXPECT_FALSE(c.exists("TarnoTotalBase"));
}

// The counts can be checked by hand. KK has 462 positions; KQK has 462 * 64 for each of its two
// sides, 59136 in all. KRRKRR is its own colour swap and counts once, with 64 * 63 / 2 = 2016
// placements for each pair of rooks: 462 * 2016 * 2016 = 1877686272. Its estimate of about 2570 MB
// fits in 4G but not in 2G, so the last row expects it on disk although --mem is given.
INSTANTIATE_TEST_SUITE_P(
    Tarnogen, Plan,
    ::testing::Values(
        Piano{{"--all", "3"}, {"Plan: 6 pairs, 0 in memory and 6 on disk within ", "Plan KK: 462 positions, on disk",
                               "Plan KQK: 59136 positions, on disk, about "}},
        Piano{{"--mem", "--all", "3"}, {"Plan: 6 pairs, 6 in memory and 0 on disk", "Plan KQK: 59136 positions, in memory"}},
        Piano{{"--mem", "--recurse", "QR"}, {"Plan: 4 pairs, ", "Plan KQRK: 3784704 positions, in memory", "Plan KK: "}},
        Piano{{"--all", "6", "--max-memory", "4G"},
              {"Plan: 511 pairs, ", "Plan KRRKRR: 1877686272 positions, in memory, about 2570 MB of memory",
               "Plan KQRBKN: 15502147584 positions, on disk", "Plan KQK: 59136 positions, in memory"}},
        Piano{{"--mem", "--all", "6", "--max-memory", "2G"},
              {"Plan KRRKRR: 1877686272 positions, on disk", "Plan KRPKRP: 17043554304 positions, on disk"}}));

// Eleven bases are the bare kings plus both sides of the five pairs Q, R, B, N and P. The summary
// counts bases, while the "Fine" and "Verify" lines count pairs, of which there are six.
const char* RIEPILOGO = "All bases of up to 3 men: 11 in all, ";

TEST(TarnogenAll, ThreeMenBuildsEachBaseOnceAndSkipsWhatIsPresent) {
  Cartella c;
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--all", "3"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(HaRiga(r.out, std::string(RIEPILOGO) + "11 built, 0 already present, 0 failed")) << r.out;
  // In dependency order: no base is looked for before it is built, none twice.
  EXPECT_EQ(r.out.find("Recursing"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Needed"), std::string::npos) << r.out;
  for (const char* n : {"KK", "Q", "R", "B", "N", "P"}) EXPECT_EQ(Conta(r.out, std::string("Fine ") + n + ": "), 1) << n;
  EXPECT_EQ(Conta(r.out, "Fine "), 6);
  // Each of the eleven bases leaves two files, COMP and iCOMP. A temporary file left behind would
  // raise the count above 22.
  EXPECT_EQ(c.files("TarnoTotalBase/3").size(), 22u);
  EXPECT_FALSE(c.exists("TarnoTotalBase/4"));
  ProcessResult v = Tarnogen(c.path(), {"--verify", "KK", "Q", "R", "B", "N", "P"});
  EXPECT_EQ(v.status, 0) << v.out;
  EXPECT_EQ(Conta(v.out, "Verify "), 6) << v.out;

  ProcessResult again = Tarnogen(c.path(), {"--mem", "--all", "3"});
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(HaRiga(again.out, std::string(RIEPILOGO) + "0 built, 11 already present, 0 failed")) << again.out;
  EXPECT_EQ(Conta(again.out, "Fine "), 0);

  // Half a pair missing: the pair is built again, nothing else.
  ASSERT_EQ(std::remove((c.path() + "/TarnoTotalBase/3/iCOMP.KKR").c_str()), 0);
  ASSERT_EQ(std::remove((c.path() + "/TarnoTotalBase/3/COMP.KKR").c_str()), 0);
  ProcessResult r2 = Tarnogen(c.path(), {"--mem", "--all", "3"});
  EXPECT_EQ(r2.status, 0);
  // KRK was still complete but is counted as built, because both sides of a pair are made
  // together: 2 built, and 11 - 2 = 9 already present.
  EXPECT_TRUE(HaRiga(r2.out, std::string(RIEPILOGO) + "2 built, 9 already present, 0 failed")) << r2.out;
  EXPECT_EQ(Conta(r2.out, "Fine "), 1);
  EXPECT_EQ(Conta(r2.out, "Fine R: "), 1);

  // Short, long and lower-case long names are one base.
  const std::map<int, long long> q = Conteggi(c.path(), "Q");
  // Without this check, three readings that all came back empty would compare equal and pass.
  EXPECT_FALSE(q.empty());
  EXPECT_EQ(Conteggi(c.path(), "KQK"), q);
  EXPECT_EQ(Conteggi(c.path(), "kqk"), q);

  // The colour swap missing: --verify names it.
  ASSERT_EQ(std::remove((c.path() + "/TarnoTotalBase/3/iCOMP.KKQ").c_str()), 0);
  // Only the index file of KKQ was removed and its data file is still there, yet the base counts
  // as not found. KQK itself is intact; the check fails because it needs the other side too.
  ProcessResult s = Tarnogen(c.path(), {"--verify", "KQK"});
  EXPECT_EQ(s.status, 1);
  EXPECT_TRUE(HaRiga(s.out, "File not found KKQ (colour swap of KQK)")) << s.out;
}

// A pair that cannot be written fails, the bases that need it fail, the rest
// are built, and the run ends with status 1.
TEST(TarnogenAll, FailuresAreCountedAndTheRestIsBuilt) {
  Cartella c;
  // A directory stands where the temporary index file of KQK has to go, so that file cannot be
  // opened for writing. The list runs from parent to child because create_directory makes one
  // level at a time.
  for (const char* d : {"/TarnoTotalBase", "/TarnoTotalBase/3", "/TarnoTotalBase/3/tmp.iCOMP.KQK"})
    ASSERT_TRUE(std::filesystem::create_directory(c.path() + d));
  ProcessResult r = Tarnogen(c.path(), {"--mem", "--all", "3"});
  EXPECT_EQ(r.status, 1);
  // The four failures are KQK and KKQ, which could not be written, and KPK and KKP, which need
  // them because a pawn may promote to a queen. The bare kings and both sides of R, B and N make
  // the seven built.
  EXPECT_TRUE(HaRiga(r.out, std::string(RIEPILOGO) + "7 built, 0 already present, 4 failed")) << r.out;
  EXPECT_NE(r.out.find("Cannot write"), std::string::npos) << r.out;
  EXPECT_TRUE(HaRiga(r.out, "Not started P: its dependency Q failed")) << r.out;
  // No index of the failed pair may appear, since a later run would take it for a finished base.
  // KPK must not be there in part either, while KNK, which does not depend on Q, must be.
  EXPECT_FALSE(c.exists("TarnoTotalBase/3/iCOMP.KQK"));
  EXPECT_FALSE(c.exists("TarnoTotalBase/3/COMP.KPK"));
  EXPECT_TRUE(c.exists("TarnoTotalBase/3/iCOMP.KNK"));
}

}  // namespace

namespace {

// A memory budget too small for any pair is named as it was given, in the
// unit that holds it whole, and nothing is built.
TEST(TarnogenMemory, TheBudgetIsNamedAsGiven) {
  // The rows also fix how sizes are read and shown: a bare number means megabytes, and units go in
  // steps of 1000, so 1500K is named as 1.5 MB and not as 1500 KB.
  const struct {
    const char* given;
    const char* named;
  } cases[] = {{"1K", "1 KB"}, {"1500K", "1.5 MB"}, {"1M", "1 MB"}, {"60", "60 MB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Cartella d;
    // --recurse makes the run begin with the bare kings, so the refusal names KK and not Q.
    ProcessResult r = Tarnogen(d.path(), {"--mem", "--recurse", "--max-memory", c.given, "Q"});
    EXPECT_EQ(r.status, 1) << r.out;
    // Only the two ends of the line are compared, which leaves the estimate between them free to
    // change. The length test in the loop has to come first: for a line shorter than the tail the
    // unsigned subtraction would wrap, and compare would throw.
    const std::string tail = std::string(", more than the ") + c.named + " allowed (--max-memory)";
    bool named = false;
    for (const std::string& l : Lines(r.out))
      named |= l.rfind("Not started KK: it needs about ", 0) == 0 && l.size() > tail.size() &&
               l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
    EXPECT_TRUE(named) << r.out;
    // Only files are looked for, so an empty directory made before the refusal is accepted.
    EXPECT_TRUE(d.files("TarnoTotalBase/3").empty());
  }
}

}  // namespace
