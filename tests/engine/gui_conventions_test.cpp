// What graphical interfaces rely on, through the real binary: option names in
// any case, readyok only for isready, free text as info strings, the empty
// directory options, and lenient move and FEN reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "common_process.h"

namespace {

// The banner and the block cache's size line that start-up prints.
constexpr size_t START_LINES = 4;

std::vector<std::string> Reply(const std::string& input) {
  ProcessResult r = RunProgram(VELBRIN_BIN, {}, input);
  EXPECT_EQ(r.status, 0) << input;
  std::vector<std::string> lines = Lines(r.out);
  if (lines.size() < START_LINES) return {};
  return std::vector<std::string>(lines.begin() + START_LINES, lines.end());
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct Case {
  const char* command;
  std::vector<std::string> reply;
};

// Names match whole without regard to case; words in parentheses (such as the
// announcement's) may follow the name, and a shorter text names no option.
TEST(GuiConventions, OptionNamesIgnoreCase) {
  const Case cases[] = {
      {"setoption name MultiPv value 3", {"info string Optional MultiPV 3"}},
      {"setoption name multipv value 300", {"info string Optional MultiPV 250"}},
      {"setoption name MULTIPV (lines) value 2", {"info string Optional MultiPV 2"}},
      {"setoption name hash value 2", {"info string Optional TranspositionalTabularSizing 2"}},
      {"setoption name pawnszobrist value 4", {"info string Optional PawnsZobrist 4"}},
      {"setoption name ponder value true", {"info string Optional Ponder true"}},
      {"setoption name titaniccpussizings (capitalist!) value 3",
       {"info string Optional TitanicCPUsSizings (Capitalist!) 3"}},
      {"setoption name uci_queenscale value 1000", {"info string Optional UCI_QueenScale 1000"}},
      {"setoption name multicentipawnpv value 40", {"info string Optional MultiCentiPawnPV 40"}},
      {"setoption name getfen", {"info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
      {"setoption name Multi value 3", {"info string unknown option Multi"}},
      {"setoption name pond value true", {"info string unknown option pond"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Reply(std::string(c.command) + "\n"), c.reply) << c.command;
}

// Check values are read in any case; a word other than true or false keeps
// the setting.
TEST(GuiConventions, CheckValuesInAnyCase) {
  const Case cases[] = {
      {"setoption name Ponder value True", {"info string Optional Ponder true"}},
      {"setoption name Ponder value TRUE\nsetoption name Ponder value False",
       {"info string Optional Ponder true", "info string Optional Ponder false"}},
      {"setoption name Ponder value True\nsetoption name Ponder value yes",
       {"info string Optional Ponder true", "info string Optional Ponder true"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Reply(std::string(c.command) + "\n"), c.reply) << c.command;
}

// The option a GUI's MultiPV control sends takes effect in the search.
TEST(GuiConventions, MultiPvInAnyCaseReachesTheSearch) {
  const std::vector<std::string> lines = Reply("setoption name MultiPv value 3\nposition startpos\ngo depth 3\n");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("info multipv 3 ", 0) == 0; }));
}

// Only isready is answered with readyok: a session that sets every option and
// presses every button gets exactly one, for its one isready, as the last
// line, and every other line is an info string.
TEST(GuiConventions, ReadyokOnlyForIsready) {
  const char* const options[] = {
      "Hash value 2", "PawnsHash value 2", "TitanicMode value false", "TitanicCPUsSizings value 1",
      "Threads value 1",
      "Ponder value true", "VerifyNullMove value true", "AlternativeTimeUsage value false",
      "AllowInstantMoveFromHash value true", "BufferTime value 10", "TarnoTripleBaseDirectory value /nonexistent/x",
      "LoadTarnoTripleBases", "TarnoTotalBaseDirectory value /nonexistent/y", "RegisterTarnoTotalBases",
      "TarnoTotalBaseCacheSize value 2", "MultiPV value 1", "MultiCentiPawnPV value 100", "RandomCount value 0",
      "RandomBits value 1", "UCI_BishopPairScale value 45", "UCI_PawnScale value 100", "UCI_KnightScale value 300",
      "UCI_BishopScale value 310", "UCI_RookScale value 500", "UCI_QueenScale value 950",
      "AlwaysAnalyze value false", "SendCurrmove value false", "GetFEN", "Hash value 0", "Ponder value maybe"};
  std::string input;
  for (const char* o : options) input += std::string("setoption name ") + o + "\n";
  const std::vector<std::string> lines = Reply(input + "isready\n");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "readyok");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "readyok"), 1);
  for (size_t i = 0; i + 1 < lines.size(); i++) EXPECT_EQ(lines[i].rfind("info string ", 0), 0u) << lines[i];
  EXPECT_TRUE(Has(lines, "info string Reading directory /nonexistent/y"));
  EXPECT_TRUE(Has(lines, "info string No total bases in /nonexistent/y: it is not a readable directory"));
  EXPECT_TRUE(Has(lines, "info string TotalBaseCache is 2mb"));
}

// "<empty>" (what GUIs send for an empty string), "NULL" and nothing at all
// mean no directory: nothing is read, and the buttons then read nothing either.
TEST(GuiConventions, EmptyDirectoryValues) {
  for (const char* value : {" <empty>", " NULL", "", " "}) {
    for (const char* option : {"TarnoTotalBaseDirectory", "TarnoTripleBaseDirectory"}) {
      SCOPED_TRACE(std::string(option) + " value" + value);
      const std::string set = std::string("setoption name ") + option + " value" + value + "\n";
      const std::vector<std::string> lines = Reply(set);
      EXPECT_EQ(lines, std::vector<std::string>{std::string("info string Optional ") + option + " "});
    }
  }
  // A directory set before is dropped again.
  const std::vector<std::string> lines =
      Reply("setoption name TarnoTotalBaseDirectory value /nonexistent/z\n"
            "setoption name TarnoTotalBaseDirectory value <empty>\nsetoption name RegisterTarnoTotalBases\n");
  EXPECT_TRUE(Has(lines, "info string Optional TarnoTotalBaseDirectory "));
  EXPECT_EQ(lines.back(), "info string no total-base directory set");
}

// Setting a directory reads it at once, as its button does; a directory that
// is not there is one line, not one per size folder.
TEST(GuiConventions, SettingADirectoryReadsIt) {
  const std::vector<std::string> lines = Reply("setoption name TarnoTotalBaseDirectory value /nonexistent/my bases\n");
  const std::vector<std::string> expected = {
      "info string Optional TarnoTotalBaseDirectory /nonexistent/my bases",
      "info string Reading directory /nonexistent/my bases",
      "info string No total bases in /nonexistent/my bases: it is not a readable directory"};
  EXPECT_EQ(lines, expected);
  // The button reads the same directory again.
  const std::vector<std::string> twice = Reply(
      "setoption name TarnoTotalBaseDirectory value /nonexistent/my bases\nsetoption name RegisterTarnoTotalBases\n");
  std::vector<std::string> again = expected;
  again.insert(again.end(), expected.begin() + 1, expected.end());
  EXPECT_EQ(twice, again);
}

// Setting the triple-base directory runs the triple-base loader, as its
// button does: both print the same lines.
TEST(GuiConventions, SettingTheTripleDirectoryLoadsFromIt) {
  const std::string set = "setoption name TarnoTripleBaseDirectory value /nonexistent/t\n";
  const std::vector<std::string> bySetting = Reply(set);
  ASSERT_GE(bySetting.size(), 2u);
  EXPECT_EQ(bySetting[0], "info string Optional TarnoTripleBaseDirectory /nonexistent/t");
  const std::vector<std::string> byButton = Reply(set + "setoption name LoadTarnoTripleBases\n");
  std::vector<std::string> loaderLines(bySetting.begin() + 1, bySetting.end());
  std::vector<std::string> buttonLines(byButton.begin() + (long)bySetting.size(), byButton.end());
  EXPECT_EQ(buttonLines, loaderLines);
  for (const std::string& l : byButton) EXPECT_EQ(l.rfind("info string ", 0), 0u) << l;
}

// Upper-case promotion letters read as lower case, in `position` and in
// searchmoves; other letters are still refused.
TEST(GuiConventions, UpperCasePromotionLetters) {
  const Case cases[] = {
      {"position fen 8/4P3/8/8/8/2k5/8/4K3 w - - 0 1 moves e7e8Q\nsetoption name GetFEN",
       {"info string 4Q3/8/8/8/8/2k5/8/4K3 b - - 0 1"}},
      {"position fen 8/4P3/8/8/8/2k5/8/4K3 w - - 0 1 moves e7e8N\nsetoption name GetFEN",
       {"info string 4N3/8/8/8/8/2k5/8/4K3 b - - 0 1"}},
      {"position fen 3r4/4P3/8/8/8/2k5/8/4K3 w - - 0 1 moves e7d8R\nsetoption name GetFEN",
       {"info string 3R4/8/8/8/8/2k5/8/4K3 b - - 0 1"}},
      {"position fen 8/8/8/8/8/2K5/4p3/7k b - - 0 1 moves e2e1B\nsetoption name GetFEN",
       {"info string 8/8/8/8/8/2K5/8/4b2k w - - 0 2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Reply(std::string(c.command) + "\n"), c.reply) << c.command;

  const std::vector<std::string> search =
      Reply("position fen 8/4P3/8/8/8/2k5/8/4K3 w - - 0 1\ngo depth 3 searchmoves e7e8B\n");
  ASSERT_FALSE(search.empty());
  EXPECT_EQ(search.back().rfind("bestmove e7e8b", 0), 0u) << search.back();

  ProcessResult bad = RunProgram(VELBRIN_BIN, {}, "position fen 8/4P3/8/8/8/2k5/8/4K3 w - - 0 1 moves e7e8K\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("moves? e7e8K"), std::string::npos) << bad.out;
}

// A FEN of four fields (EPD style) has halfmove 0 and move number 1; five
// fields give the halfmove count; moves may follow either. Fewer than four
// fields are refused and leave the position as it was.
TEST(GuiConventions, FensOfFourAndFiveFields) {
  const Case cases[] = {
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K -", {"info string 4k3/8/8/8/8/8/8/4K2R w K - 0 1"}},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - moves e1g1", {"info string 4k3/8/8/8/8/8/8/5RK1 b - - 0 1"}},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 7", {"info string 4k3/8/8/8/8/8/8/4K2R w K - 7 1"}},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 7 moves h1h2", {"info string 4k3/8/8/8/8/8/7R/4K3 b - - 8 1"}},
      {"position fen   4k3/8/8/8/8/8/8/4K2R   b   K   -  ", {"info string 4k3/8/8/8/8/8/8/4K2R b K - 0 1"}},
      {"position fen rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
       {"info string rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K",
       {"info string position refused: a FEN needs at least four fields",
        "info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w moves e1e2",
       {"info string position refused: a FEN needs at least four fields",
        "info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Reply(std::string(c.command) + "\nsetoption name GetFEN\n"), c.reply) << c.command;
}

}  // namespace
