// The engine answers a root position in a registered total base from the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>

#include "TarnoTotalBase.h"
#include "TarnoTotalBaseScore.h"
#include "tablebase/Tarno_glue.h"
#include "common_process.h"
#include "common_tarnogen.h"
#include "pipe_process.h"
#include "engine_setup.h"
#include "board/make_move.h"
#include "base/settings.h"
#include "board/set_position.h"

namespace {

class TablebaseRoot : public ::testing::Test {
 protected:
  static Cartella* dir;
  static void SetUpTestSuite() {
    dir = new Cartella;
    ProcessResult r = Tarnogen(dir->path(), {"--mem", "--recurse", "KQK", "KRK", "KPK"});
    ASSERT_EQ(r.status, 0) << r.out;
    EngineTablesOnce();
    total_iniz();
    snprintf(SETTINGS.total_dir, sizeof SETTINGS.total_dir, "%s/TarnoTotalBase", dir->path().c_str());
    RegisterTarnoTotalBases();
  }
  static void TearDownTestSuite() {
    TarnoTotal_svuota();
    delete dir;
  }

  static std::string SetDirectory() {
    return "setoption name TarnoTotalBaseDirectory value " + dir->path() + "/TarnoTotalBase\n";
  }

  // The engine's answer to `go depth 3` on the position; setting the
  // directory registers the bases.
  static std::vector<std::string> Answer(const std::string& fen) {
    std::string input = SetDirectory() + "position fen " + fen + "\ngo depth 3\n";
    ProcessResult r = RunProgram(VELBRIN_BIN, {}, input);
    EXPECT_EQ(r.status, 0);
    return Lines(r.out);
  }

  // Value byte of the position after the move, from the side then to move.
  static int ValueAfter(const std::string& fen, const std::string& move) {
    TestPosition t;
    t.SetFen(fen);
    uint32 m = ParseMoveText(t.get(), move.c_str());
    Make(t.get(), m);
    int v = 0;
    EXPECT_TRUE(TarnoTotalBaseScore(t.get(), &v)) << fen << " " << move;
    return v;
  }

  static int Value(const std::string& fen) {
    TestPosition t;
    t.SetFen(fen);
    int v = 0;
    EXPECT_TRUE(TarnoTotalBaseScore(t.get(), &v)) << fen;
    return v;
  }
};
Cartella* TablebaseRoot::dir = nullptr;

std::string Field(const std::string& line, const std::string& word) {
  size_t at = line.find(" " + word + " ");
  if (at == std::string::npos) return "";
  std::string rest = line.substr(at + word.size() + 2);
  return rest.substr(0, rest.find(' '));
}

const std::string* LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) return &l;
  return nullptr;
}

// The report of a root the tables answer, as GUIs read a search's: depth 1,
// one tablebase hit and the move as the whole pv.
const std::regex TABLE_LINE(
    R"(info multipv 1 time \d+ nodes \d+ nps \d+ tbhits 1 seldepth 1 score cp -?\d+ depth 1 pv [a-h][1-8][a-h][1-8][nbrq]?)");

bool IsTableLine(const std::string& l) { return std::regex_match(l, TABLE_LINE); }

const std::string* TableLine(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    if (IsTableLine(l)) return &l;
  return nullptr;
}

// Won roots answer at once with a move that keeps the win; the score follows
// the loser's value after the move and the number of men.
TEST_F(TablebaseRoot, WonRootsKeepTheWin) {
  const char* const fens[] = {
      "8/8/8/4k3/8/8/8/4K2Q w - - 0 1",
      "8/8/8/8/3k4/8/8/R3K3 b - - 0 1",  // lost for the side to move
      "k7/8/1K6/8/8/8/8/7R w - - 0 1",
      "8/4P3/8/8/8/2k5/8/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    std::vector<std::string> lines = Answer(fen);
    const std::string* info = TableLine(lines);
    ASSERT_NE(info, nullptr);
    const auto reports = [](const std::string& l) {
      return l.rfind("info ", 0) == 0 && l.rfind("info string ", 0) != 0;
    };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), reports), 1) << "one line reports the answer";
    const std::string* best = LineStarting(lines, "bestmove ");
    ASSERT_NE(best, nullptr);
    std::string move = best->substr(9);
    EXPECT_EQ(Field(*info, "pv"), move);
    EXPECT_EQ(LineStarting(lines, "info depth 1"), nullptr) << "the tables answer without a search";
    const int d = Value(fen), after = ValueAfter(fen, move), cp = std::stoi(Field(*info, "cp"));
    if (d == 1) {
      EXPECT_GE(after, 3) << "the winner's move leaves the loser lost";
      EXPECT_EQ(cp, 28000 - 1000 * 3 - after);
    } else {
      ASSERT_GE(d, 4);
      EXPECT_EQ(after, 1);
      EXPECT_LT(cp, 0);
    }
  }
}

TEST_F(TablebaseRoot, DrawnRootKeepsTheDraw) {
  const char* fen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1";
  ASSERT_EQ(Value(fen), 2);
  std::vector<std::string> lines = Answer(fen);
  const std::string* info = TableLine(lines);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info->find(" score cp 0 "), std::string::npos) << *info;
  EXPECT_EQ(ValueAfter(fen, Field(*info, "pv")), 2);
}

// With searchmoves the tables answer only when the list holds their move;
// otherwise the listed moves are searched.
TEST_F(TablebaseRoot, SearchMovesWithoutTheTablesMoveAreSearched) {
  const std::string fen = "8/8/8/4k3/8/8/8/4K2Q w - - 0 1";
  const auto go = [&](const std::string& words) {
    ProcessResult r = RunProgram(VELBRIN_BIN, {}, SetDirectory() + "position fen " + fen + "\n" + words + "\n");
    return Lines(r.out);
  };
  const std::vector<std::string> plain = go("go depth 3");
  ASSERT_NE(TableLine(plain), nullptr);
  const std::string tables = Field(*TableLine(plain), "pv");
  const std::string other = tables == "e1d1" ? "e1f1" : "e1d1";
  struct Case {
    std::string list;
    bool answered;
    std::string best;
  };
  const Case cases[] = {{other, false, other}, {other + " " + tables, true, tables}, {tables, true, tables}};
  for (const Case& c : cases)
    for (const char* kind : {"go depth 3", "go wtime 2000 btime 2000"}) {
      SCOPED_TRACE(std::string(kind) + " searchmoves " + c.list);
      const std::vector<std::string> lines = go(std::string(kind) + " searchmoves " + c.list);
      EXPECT_EQ(TableLine(lines) != nullptr, c.answered);
      const std::string* best = LineStarting(lines, "bestmove ");
      ASSERT_NE(best, nullptr);
      EXPECT_EQ(best->substr(9, best->find(' ', 9) - 9), c.best);
    }
}

// A castling right, a root mated already or more men than any base: searched.
TEST_F(TablebaseRoot, OtherRootsAreSearched) {
  const char* const fens[] = {
      "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
      "4k3/8/8/8/8/8/8/RRRRK3 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    std::vector<std::string> lines = Answer(fen);
    EXPECT_EQ(TableLine(lines), nullptr);
    EXPECT_NE(LineStarting(lines, "bestmove "), nullptr);
  }
  // Mated: value 3, nothing to play for; the search reports the null move.
  std::vector<std::string> lines = Answer("k7/1Q6/1K6/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(TableLine(lines), nullptr);
  EXPECT_NE(LineStarting(lines, "bestmove NULL"), nullptr);
}

// Setting the directory registers its bases, each announced in an info
// string; the button then finds nothing new; it reads the directory again.
TEST_F(TablebaseRoot, SettingTheDirectoryRegisters) {
  ProcessResult r = RunProgram(VELBRIN_BIN, {}, SetDirectory() + "setoption name RegisterTarnoTotalBases\n");
  const std::vector<std::string> lines = Lines(r.out);
  const std::string root = dir->path() + "/TarnoTotalBase";
  const auto count = [&](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("info string Reading directory " + root + "/3"), 2);
  EXPECT_EQ(count("info string Adding TarnoTotalBase #0 "), 1);
  EXPECT_GE(count("info string Adding TarnoTotalBase "), 3);
  EXPECT_EQ(count("Adding"), 0) << "no bare loading lines";
}

// Under `go infinite` and `go ponder` the tables' answer waits like a search:
// its info line at once, the bestmove only after stop (or ponderhit), and
// every command is honoured meanwhile.
TEST_F(TablebaseRoot, AnswerWaitsUnderInfiniteAndPonder) {
  struct Case {
    const char* go;
    const char* end;
  };
  const Case cases[] = {
      {"go infinite", "stop"},
      {"go ponder wtime 5000 btime 5000", "ponderhit"},
      {"go ponder", "stop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    EngineProcess e;
    e.Send(SetDirectory().substr(0, SetDirectory().size() - 1));
    e.Send("position fen 8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
    e.Send(c.go);
    const std::string info = e.WaitFor("info multipv 1 ", 10);
    ASSERT_TRUE(IsTableLine(info)) << info;
    usleep(200000);
    e.Send("position startpos");  // does not change the answer
    e.Send("isready");
    std::vector<std::string> seen;
    ASSERT_EQ(e.WaitFor("readyok", 10, &seen), "readyok");
    for (const std::string& l : seen) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
    e.Send(c.end);
    const std::string best = e.WaitFor("bestmove", 10);
    EXPECT_EQ(best, "bestmove " + Field(info, "pv"));
    // Answered once: the next reply is the one to isready.
    e.Send("isready");
    EXPECT_EQ(e.WaitFor("", 10), "readyok");
  }
}

}  // namespace
