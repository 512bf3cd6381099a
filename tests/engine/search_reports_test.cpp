// The info lines of a search through the real binary: bounds of a widened
// window stay bounds, no line is sent twice, and every line has its
// selective depth.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "pipe_process.h"

namespace {

constexpr double PROMPT = 20.0;

struct Reported {
  std::vector<std::string> lines;  // the info multipv lines, in order
  std::string best;
};

Reported Search(const std::vector<std::string>& setup, const std::string& go, const std::string& end = "") {
  EngineProcess e;
  for (const std::string& l : setup) e.Send(l);
  e.Send(go);
  if (!end.empty()) {
    usleep(400000);
    e.Send(end);
  }
  std::vector<std::string> seen;
  Reported r;
  r.best = e.WaitFor("bestmove", PROMPT, &seen);
  EXPECT_NE(r.best, "") << go;
  for (const std::string& l : seen)
    if (l.rfind("info multipv", 0) == 0) r.lines.push_back(l);
  return r;
}

// The line without its time and rate.
std::string Said(const std::string& line) { return std::regex_replace(line, std::regex(" time \\d+| nps \\d+"), ""); }
// The line without time, rate and counts: what it says of the search.
std::string Result(const std::string& line) {
  return std::regex_replace(line, std::regex(" time \\d+| nodes \\d+| nps \\d+| tbhits \\d+| seldepth \\d+"), "");
}

// Endings where the score jumps to a mate at an iteration searched with an
// aspiration window: it fails high (or low) again and again until the window
// reaches the edge of the score range. The node limits stop the search
// while the last window is searched; the final line then repeats the last
// bound shown (it used to print the widened bound, beyond the range, as
// "mate -2771 lowerbound" for the winner and "mate 3018 upperbound" for the
// loser).
TEST(SearchReports, BoundsOfAWidenedWindowStayBounds) {
  struct Case {
    const char* fen;
    int winner;  // +1: the side to move mates, -1: it is mated
    std::vector<int> nodes;
  };
  const Case cases[] = {
      {"k7/8/8/8/8/8/8/K6R w - - 0 1", +1, {205000, 208000, 210000, 212000}},
      {"7k/8/8/8/8/8/8/KQ6 b - - 0 1", -1, {168000, 171000, 172000, 174000}},
  };
  const std::regex mate(" score mate (-?\\d+)");
  int boundAtTheEnd = 0;
  for (const Case& c : cases)
    for (int n : c.nodes) {
      SCOPED_TRACE(std::string(c.fen) + " nodes " + std::to_string(n));
      const Reported r = Search({std::string("position fen ") + c.fen}, "go nodes " + std::to_string(n));
      ASSERT_FALSE(r.lines.empty());
      for (const std::string& l : r.lines) {
        std::smatch m;
        if (!std::regex_search(l, m, mate)) continue;
        const int moves = std::stoi(m[1]);
        EXPECT_GT(moves * c.winner, 0) << l;
        EXPECT_LE(moves * c.winner, 512) << "more moves than a score can tell: " << l;
      }
      // The final line says what a line before it said.
      const std::string last = Result(r.lines.back());
      bool before = r.lines.size() == 1;
      for (size_t i = 0; i + 1 < r.lines.size(); i++) before |= Result(r.lines[i]) == last;
      EXPECT_TRUE(before) << r.lines.back();
      boundAtTheEnd += last.find("bound ") != std::string::npos;
    }
  EXPECT_GT(boundAtTheEnd, 0) << "the fixture stops a search while a widened window is searched";
}

// Every search ends with its last line once: no line repeats the one before
// it apart from the time; with several lines, no block repeats the block
// before it. Every line carries its selective depth, and a search from a
// fresh table reaches at least its nominal depth along the PV.
TEST(SearchReports, NoLineTwiceAndSelectiveDepth) {
  struct Case {
    std::vector<std::string> setup;
    const char* go;
    const char* end;
  };
  const std::string start = "position startpos moves d2d4 g8f6 c2c4 e7e6";
  const Case cases[] = {
      {{start}, "go depth 7", ""},
      {{start}, "go nodes 60000", ""},
      {{start}, "go movetime 300", ""},
      {{start}, "go wtime 3000 btime 3000", ""},
      {{start}, "go infinite", "stop"},
      {{"position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"}, "go depth 5", ""},
      {{"setoption name MultiPV value 3", start}, "go depth 6", ""},
  };
  const std::regex seldepth(" seldepth (\\d+) .* depth (\\d+) pv ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    const Reported r = Search(c.setup, c.go, c.end);
    ASSERT_FALSE(r.lines.empty());
    // Blocks: the lines from one "multipv 1" to the next.
    std::vector<std::string> blocks;
    for (const std::string& l : r.lines) {
      if (l.rfind("info multipv 1 ", 0) == 0 || blocks.empty()) blocks.emplace_back();
      blocks.back() += Said(l) + "\n";
    }
    for (size_t i = 1; i < blocks.size(); i++) EXPECT_NE(blocks[i], blocks[i - 1]) << blocks[i];
    for (const std::string& l : r.lines) {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(l, m, seldepth)) << l;
      EXPECT_GE(std::stoi(m[1]), 1) << l;
    }
    if (std::string(c.go) == "go depth 7") {
      std::smatch m;
      ASSERT_TRUE(std::regex_search(r.lines.back(), m, seldepth));
      EXPECT_GE(std::stoi(m[1]), 7) << r.lines.back();
    }
  }
}

}  // namespace
