// The directory options of the real binary: which folders they accept, that
// the bases of the directory set are the only ones that answer, what they
// print (nothing an interface could take for a failed start), and that a
// base file that is not a regular file is skipped without blocking, in the
// engine and in tarnogen alike.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "common_tarnogen.h"
#include "pipe_process.h"

namespace {

// A won KRK and a won KQK root: which of them the engine answers from the
// total bases shows which bases are registered.
constexpr const char* KRK_ROOT = "8/8/8/4k3/8/8/8/4K2R w - - 0 1";
constexpr const char* KQK_ROOT = "8/8/8/4k3/8/8/8/4K2Q w - - 0 1";

// Texts xboard takes, anywhere in a line an engine sends, for a failed start.
const char* const START_FAILURES[] = {"not found", "No such file", "unknown host", "No remote directory",
                                      "can't alloc", "Permission denied"};

class TablebaseDirectory : public ::testing::Test {
 protected:
  // run: where tarnogen built KRK (and the triple bases of R and r);
  // other: where it built KQK alone; none: an empty folder.
  static Cartella *run, *other, *none;
  static void SetUpTestSuite() {
    run = new Cartella;
    other = new Cartella;
    none = new Cartella;
    ASSERT_EQ(Tarnogen(run->path(), {"--mem", "--recurse", "KRK"}).status, 0);
    ASSERT_EQ(Tarnogen(run->path(), {"--TarnoTripleBase", "--recurse", "R", "r"}).status, 0);
    ASSERT_EQ(Tarnogen(other->path(), {"--mem", "--recurse", "KQK"}).status, 0);
  }
  static void TearDownTestSuite() {
    delete run;
    delete other;
    delete none;
  }

  // Sends a setoption and returns what it printed, up to the readyok.
  static std::vector<std::string> Set(EngineProcess& e, const std::string& option, const std::string& value) {
    e.Send("setoption name " + option + " value " + value);
    e.Send("isready");
    std::vector<std::string> seen;
    EXPECT_EQ(e.WaitFor("readyok", 20, &seen), "readyok") << option << " " << value;
    if (!seen.empty()) seen.pop_back();
    return seen;
  }

  // Whether the root is answered by the total bases rather than searched.
  static bool FromTables(EngineProcess& e, const char* fen) {
    e.Send(std::string("position fen ") + fen);
    e.Send("go depth 3");
    std::vector<std::string> seen;
    EXPECT_NE(e.WaitFor("bestmove ", 30, &seen), "") << fen;
    static const std::regex answer("^info depth 0 .* pv |^info .* tbhits [1-9]");
    for (const std::string& l : seen)
      if (std::regex_search(l, answer)) return true;
    return false;
  }

  // The static evaluation of a KRK root: exact (above 15000) when the triple
  // bases answer it.
  static bool ExactEval(EngineProcess& e) {
    e.Send(std::string("position fen ") + KRK_ROOT);
    e.Send("eval");
    const std::string v = e.WaitFor("info string eval ", 20);
    EXPECT_NE(v, "");
    return std::atoi(v.c_str() + 17) > 15000;
  }
};
Cartella* TablebaseDirectory::run = nullptr;
Cartella* TablebaseDirectory::other = nullptr;
Cartella* TablebaseDirectory::none = nullptr;

// Each setting replaces what the one before registered: the answers come only
// from the directory set, "<empty>" unregisters everything, and the folder
// tarnogen ran in (the one holding TarnoTotalBase/ or TarnoTripleBase/) is as
// good as the bases' own folder. A folder without a base says so in one line.
TEST_F(TablebaseDirectory, AnswersComeOnlyFromTheDirectorySet) {
  struct Step {
    std::string value;
    bool krk, kqk;        // answered from the total bases
    const char* nothing;  // the one line naming a folder without a base, if any
  };
  const Step total[] = {
      {run->path() + "/TarnoTotalBase", true, false, nullptr},
      {"<empty>", false, false, nullptr},
      {run->path(), true, false, nullptr},
      {other->path(), false, true, nullptr},
      {none->path(), false, false, "info string No total bases in "},
      {other->path() + "/TarnoTotalBase/", false, true, nullptr},
      {"/nonexistent/bases", false, false, "info string No total bases in /nonexistent/bases"},
  };
  EngineProcess e;
  for (const Step& s : total) {
    SCOPED_TRACE(s.value);
    const std::vector<std::string> lines = Set(e, "TarnoTotalBaseDirectory", s.value);
    EXPECT_EQ(FromTables(e, KRK_ROOT), s.krk);
    EXPECT_EQ(FromTables(e, KQK_ROOT), s.kqk);
    size_t said = 0;
    for (const std::string& l : lines) said += s.nothing && l.rfind(s.nothing, 0) == 0;
    EXPECT_EQ(said, s.nothing ? 1u : 0u);
  }
  const Step triple[] = {
      {run->path() + "/TarnoTripleBase", true, false, nullptr},
      {"<empty>", false, false, nullptr},
      {run->path(), true, false, nullptr},
      {none->path(), false, false, "info string No triple bases in "},
      {run->path() + "/TarnoTripleBase", true, false, nullptr},
      {other->path(), false, false, "info string No triple bases in "},
  };
  for (const Step& s : triple) {
    SCOPED_TRACE(s.value);
    const std::vector<std::string> lines = Set(e, "TarnoTripleBaseDirectory", s.value);
    EXPECT_EQ(ExactEval(e), s.krk);
    size_t said = 0;
    for (const std::string& l : lines) said += s.nothing && l.rfind(s.nothing, 0) == 0;
    EXPECT_EQ(said, s.nothing ? 1u : 0u);
  }
}

// Between searches of an analysis or a pondering game, as an adapter sends
// them: every line a directory option prints is an info string, none holds a
// text xboard reads as a failed engine start, and size folders that do not
// exist are not named.
TEST_F(TablebaseDirectory, SettingsBetweenSearchesPrintOnlyInfoStrings) {
  const std::string values[] = {run->path(), run->path() + "/TarnoTotalBase", none->path(), "/nonexistent/bases",
                                "<empty>"};
  EngineProcess e;
  e.Send("setoption name Ponder value true");
  for (const char* go : {"go infinite", "go ponder wtime 5000 btime 5000"})
    for (const char* option : {"TarnoTotalBaseDirectory", "TarnoTripleBaseDirectory"})
      for (const std::string& v : values) {
        SCOPED_TRACE(std::string(go) + " " + option + " " + v);
        e.Send("position startpos moves e2e4");
        e.Send(go);
        usleep(50000);
        e.Send("stop");
        ASSERT_NE(e.WaitFor("bestmove ", 20), "");
        for (const std::string& l : Set(e, option, v)) {
          EXPECT_EQ(l.rfind("info string ", 0), 0u) << l;
          for (const char* text : START_FAILURES) EXPECT_EQ(l.find(text), std::string::npos) << l;
          // A size folder is read only when it is there.
          const std::string reading = "info string Reading directory ";
          if (l.rfind(reading, 0) == 0 && l.size() > 2 && l[l.size() - 2] == '/') {
            EXPECT_TRUE(std::filesystem::is_directory(l.substr(reading.size()))) << l;
          }
        }
      }
}

// Something named like a base file that is no regular file: a FIFO (opened
// for reading it would wait for a writer for ever) or a directory. It is
// skipped with a line naming it; the engine still answers isready and quit,
// and the other bases still register. tarnogen, which reads the bases of its
// working directory at start-up, likewise carries on.
TEST_F(TablebaseDirectory, BaseNamesThatAreNoRegularFilesAreSkipped) {
  struct Case {
    const char* name;  // below the folder tarnogen ran in
    bool fifo;         // else a directory
    const char* option;
  };
  const Case cases[] = {
      {"TarnoTotalBase/3/iCOMP.KQK", true, "TarnoTotalBaseDirectory"},
      {"TarnoTotalBase/3/iCOMP.KQK", false, "TarnoTotalBaseDirectory"},
      {"TarnoTotalBase/3/COMP.KQK", true, "TarnoTotalBaseDirectory"},
      {"TarnoTripleBase/3/TRIPLE.Kwq", true, "TarnoTripleBaseDirectory"},
      {"TarnoTripleBase/3/TRIPLE.Kwq", false, "TarnoTripleBaseDirectory"},
  };
  namespace fs = std::filesystem;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.fifo ? " (FIFO)" : " (directory)"));
    Cartella d;
    fs::copy(run->path(), d.path(), fs::copy_options::recursive);
    const std::string path = d.path() + "/" + c.name;
    // COMP.KQK beside a real index file: the data file is the one that is odd.
    if (std::string(c.name).find("/COMP.") != std::string::npos)
      fs::copy_file(other->path() + "/TarnoTotalBase/3/iCOMP.KQK", d.path() + "/TarnoTotalBase/3/iCOMP.KQK");
    ASSERT_EQ(c.fifo ? mkfifo(path.c_str(), 0600) : mkdir(path.c_str(), 0700), 0) << path;
    {
      EngineProcess e;
      std::vector<std::string> lines = Set(e, c.option, d.path());
      EXPECT_NE(std::find(lines.begin(), lines.end(), "info string Skipped " + path + ": not a regular file"),
                lines.end());
      if (std::string(c.option) == "TarnoTotalBaseDirectory") {
        EXPECT_TRUE(FromTables(e, KRK_ROOT)) << "the other bases are registered";
        EXPECT_FALSE(FromTables(e, KQK_ROOT));
      } else {
        EXPECT_TRUE(ExactEval(e)) << "the other bases are loaded";
      }
      e.Send("quit");
      EXPECT_EQ(e.WaitExit(10), 0);
    }
    PipeProcess g(TARNOGEN_BIN, {"--stats", "KRK"}, d.path());
    std::vector<std::string> seen;
    g.WaitFor("no such line", 30, &seen);
    EXPECT_EQ(g.WaitExit(10), 0) << "tarnogen ends";
    // tarnogen reads the folders below its working directory.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::string("Skipped ") + c.name + ": not a regular file"),
              seen.end());
  }
}

}  // namespace
