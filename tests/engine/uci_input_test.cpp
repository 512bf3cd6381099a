// How the real binary reads its input lines: words separated by any blanks and
// tabs, commands and option names as whole words, and lines too long to take,
// whatever bytes they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common_process.h"
#include "pipe_process.h"

namespace {

// The banner and the block cache's size line that start-up prints.
constexpr size_t START_LINES = 4;

// What the engine answers to `input` after its start-up lines; the session
// must end by itself (end of input) with status 0.
std::vector<std::string> Reply(const std::string& input) {
  const ProcessResult r = RunProgram(VELBRIN_BIN, {}, input);
  EXPECT_EQ(r.status, 0) << input;
  std::vector<std::string> lines = Lines(r.out);
  if (lines.size() < START_LINES) return {};
  return std::vector<std::string>(lines.begin() + START_LINES, lines.end());
}

bool AnyStarts(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

struct Case {
  std::string input;
  std::vector<std::string> reply;
};

const char START_FEN[] = "info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char AFTER_E4_E5[] = "info string rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

// Any run of blanks and tabs separates the words; blanks, tabs and a carriage
// return at either end of a line are no part of it.
TEST(UciInput, BlanksTabsAndCarriageReturns) {
  const Case cases[] = {
      {"isready \n", {"readyok"}},
      {"\t isready\t\r\n", {"readyok"}},
      {"isready\r\n", {"readyok"}},
      {"   \n\t\n\r\n", {}},
      {"position startpos moves e2e4\te7e5\nsetoption name GetFEN\n", {AFTER_E4_E5}},
      {"position  \t startpos   moves\t\te2e4 e7e5  \r\nsetoption name GetFEN\n", {AFTER_E4_E5}},
      {"setoption\tname\tGetFEN\r\n", {START_FEN}},
      {"setoption name  MultiPV \t value\t 7 \r\n", {"info string Optional MultiPV 7"}},
      {"setoption name Ponder value true\t\n", {"info string Optional Ponder true"}},
      {"go\tperft 1 \n", {}},  // checked below by its total
  };
  for (const Case& c : cases) {
    const std::vector<std::string> reply = Reply(c.input);
    if (c.input.rfind("go", 0) == 0) EXPECT_TRUE(AnyStarts(reply, "Nodes searched: 20")) << c.input;
    else EXPECT_EQ(reply, c.reply) << c.input;
  }
}

// `stop` with blanks around it still stops an infinite search, and a `go`
// whose words are separated by tabs is read as with blanks.
TEST(UciInput, StopWithBlanksEndsAnInfiniteSearch) {
  for (const char* stop : {"stop ", " stop", "\tstop\t", "stop\r"}) {
    SCOPED_TRACE(stop);
    EngineProcess e;
    e.Send("position startpos");
    e.Send("go\tinfinite ");
    EXPECT_NE(e.WaitFor("info depth 3", 20), "");
    e.Send(stop);
    EXPECT_NE(e.WaitFor("bestmove ", 10), "") << "the stop was not taken";
    e.Send("isready ");
    EXPECT_EQ(e.WaitFor("readyok", 10), "readyok");
  }
}

// A command is its whole first word: anything else is an unknown command,
// answered by one info string and nothing more (no search starts).
TEST(UciInput, CommandsAreWholeWords) {
  const char* const unknown[] = {"goodbye", "gofast", "positionstartpos", "isreadyx", "stopp", "quitter", "Go"};
  for (const char* word : unknown) {
    const std::vector<std::string> reply = Reply(std::string(word) + " depth 1\nisready\n");
    EXPECT_EQ(reply, (std::vector<std::string>{std::string("info string unknown command ") + word, "readyok"}))
        << word;
  }
  // A one-word command followed by more words is not that command.
  EXPECT_EQ(Reply("quit now\nisready\n"),
            (std::vector<std::string>{"info string ignored: quit takes no arguments", "readyok"}));
}

// Option names match whole, in any case; the words in parentheses of the
// announcement may be left out; a name that is no option's gets one info
// string naming it, and changes nothing.
TEST(UciInput, OptionNamesMatchWhole) {
  const Case cases[] = {
      {"setoption name Hashish value 4\nsetoption name Hash value 4\n",
       {"info string unknown option Hashish", "info string Optional TranspositionalTabularSizing 4"}},
      {"setoption name ponderous value true\nsetoption name PONDER value maybe\n",
       {"info string unknown option ponderous", "info string Optional Ponder false"}},
      {"setoption name MultiPVs value 3\n", {"info string unknown option MultiPVs"}},
      {"setoption name Multi PV value 3\n", {"info string unknown option Multi PV"}},
      {"setoption name MultiPV extra value 3\n", {"info string unknown option MultiPV extra"}},
      {"setoption name GetFENs\n", {"info string unknown option GetFENs"}},
      {"setoption name PawnsZobrists value 4\n", {"info string unknown option PawnsZobrists"}},
      {"setoption name pawnszobrist value 4\n", {"info string Optional PawnsZobrist 4"}},
      {"setoption name TitanicCPUsSizings value 2\n", {"info string Optional TitanicCPUsSizings (Capitalist!) 2"}},
      {"setoption name titaniccpussizings (CAPITALIST!) value 3\n",
       {"info string Optional TitanicCPUsSizings (Capitalist!) 3"}},
      {"setoption name BufferTime (milliseconds) value 20\n", {"info string Optional BufferTime 20"}},
      {"setoption name AllowInstantMoveFromHash (ponder off only) value false\n",
       {"info string Optional AllowInstantMoveFromHash false"}},
      {"setoption name value 3\n", {"info string setoption without an option name ignored"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Reply(c.input), c.reply) << c.input;
}

// A line longer than 65535 characters is dropped whole, up to its newline,
// whatever it holds: a NUL byte inside it or a command past the limit does not
// run. A line of exactly 65535 characters is taken.
TEST(UciInput, OverlongLinesAreDroppedWhole) {
  const std::string dropped = "info string input line longer than 65535 characters ignored";
  auto padded = [](std::string text, size_t length, char fill) {
    text.resize(length, fill);
    return text;
  };
  std::string nul = "position startpos";
  nul += '\0';
  nul = padded(nul, 65535, 'a') + "isready";
  const Case cases[] = {
      {nul + "\nisready\n", {dropped, "readyok"}},
      {padded("isready", 65536, ' ') + "\nisready\n", {dropped, "readyok"}},
      {padded("isready", 65535, ' ') + "\n", {"readyok"}},
      {padded("setoption name GetFEN", 65535, '\t') + "\n", {START_FEN}},
      {padded("isready", 200000, 'x') + "isready\nisready\n", {dropped, "readyok"}},
      {padded("isready", 70000, '\0') + "\nisready\n", {dropped, "readyok"}},
      // Dropped at the end of input too, without a newline.
      {"isready\n" + padded("isready", 70000, ' '), {"readyok", dropped}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    EXPECT_EQ(Reply(c.input), c.reply);
  }
}

// During a search an overlong line is dropped in the same way, and the
// search goes on to answer `isready` and `stop`.
TEST(UciInput, OverlongLineDuringASearch) {
  EngineProcess e;
  e.Send("position startpos");
  e.Send("go infinite");
  EXPECT_NE(e.WaitFor("info depth 3", 20), "");
  std::string line(70000, 'x');
  line[100] = '\0';
  e.Send(line + "stop");
  e.Send("isready");
  std::vector<std::string> seen;
  EXPECT_EQ(e.WaitFor("readyok", 10, &seen), "readyok");
  EXPECT_FALSE(AnyStarts(seen, "bestmove")) << "the text past the NUL stopped the search";
  EXPECT_TRUE(AnyStarts(seen, "info string input line longer than 65535"));
  e.Send("stop");
  EXPECT_NE(e.WaitFor("bestmove ", 10), "");
}

}  // namespace
