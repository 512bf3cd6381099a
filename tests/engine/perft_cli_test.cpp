// Drives the real engine binary: go perft, its refusals, velbrin perft and a
// bad move in a position command.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one engine process printed, split into lines without their newlines, and its exit code, or
// -1 if it did not exit normally.
struct EngineRun {
  std::vector<std::string> lines;
  int status;
};

// Runs the engine with `args`, feeding `input` to its standard input.
EngineRun Engine(const std::string& args, const std::string& input) {
  // A writable array, because mkstemp replaces the X characters with the name it chose.
  char path[] = "/tmp/velbrin_perft_cli_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  close(fd);
  // The temporary stream is closed at the end of this statement, so the input is completely on
  // disk before the engine reads it.
  std::ofstream(path) << input;
  // The command goes through a shell, so args may quote a FEN with spaces as one argument. Only
  // standard output is captured.
  const std::string command = std::string(VELBRIN_BIN) + " " + args + " < " + path;
  FILE* out = popen(command.c_str(), "r");
  EngineRun run;
  std::string text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  // pclose waits for the process to end, so the input file can be removed afterwards.
  const int status = pclose(out);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  remove(path);
  std::istringstream lines(text);
  // Empty lines are kept, as Divide looks for the one before the total.
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

// "e2e4: 20" or "a7a8q: 5".
bool IsRootLine(const std::string& line) {
  auto in = [&](size_t i, char lo, char hi) { return i < line.size() && line[i] >= lo && line[i] <= hi; };
  if (!in(0, 'a', 'h') || !in(1, '1', '8') || !in(2, 'a', 'h') || !in(3, '1', '8')) return false;
  size_t i = 4;
  // strchr also matches the terminating zero, so the second test keeps a zero character from
  // passing as a promotion letter.
  if (i < line.size() && strchr("nbrq", line[i]) && line[i]) i++;
  // compare returns nonzero on a mismatch. At least one digit has to follow the colon and space.
  if (line.compare(i, 2, ": ") || i + 2 == line.size()) return false;
  for (i += 2; i < line.size(); i++)
    if (!in(i, '0', '9')) return false;
  return true;
}

// The divide block: the root-move lines, checked for their form, and the
// total printed after the empty line; -1 when the block is malformed.
long long Divide(const std::vector<std::string>& lines, size_t& moves, long long& sum) {
  // Output ahead of the first root move is skipped. The counts in moves and sum are set even when
  // the result is -1.
  size_t i = 0;
  while (i < lines.size() && !IsRootLine(lines[i])) i++;
  moves = 0, sum = 0;
  for (; i < lines.size() && IsRootLine(lines[i]); i++, moves++)
    sum += std::stoll(lines[i].substr(lines[i].find(':') + 2));
  // rfind with position 0 gives 0 only if the line starts with the text; any other result is
  // nonzero and marks the block as malformed.
  if (i + 1 >= lines.size() || !lines[i].empty() || lines[i + 1].rfind("Nodes searched: ", 0)) return -1;
  // 16 is the length of "Nodes searched: ".
  return std::stoll(lines[i + 1].substr(16));
}

TEST(PerftCommand, GoPerftPrintsOneLinePerRootMoveAndTheTotal) {
  struct Case {
    const char* position;
    int depth;
    size_t moves;
    long long nodes;
  } cases[] = {
      {"position startpos", 3, 20, 8902},
      {"position startpos moves e2e4 e7e5", 1, 29, 29},
      {"position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 48, 2039},
      {"position fen 4k3/8/8/8/8/8/8/4K2r w - - 0 1", 1, 3, 3},  // the king leaves the checking rank
  };
  for (const Case& c : cases) {
    const EngineRun run = Engine("", std::string(c.position) + "\ngo perft " + std::to_string(c.depth) + "\nquit\n");
    size_t moves;
    long long sum;
    // The printed total, the number of root lines and their sum are checked separately, so a total
    // that disagrees with its own lines fails too.
    EXPECT_EQ(Divide(run.lines, moves, sum), c.nodes) << c.position;
    EXPECT_EQ(moves, c.moves) << c.position;
    EXPECT_EQ(sum, c.nodes) << c.position;
    EXPECT_EQ(run.status, 0);
  }
}

TEST(PerftCommand, RefusesBadDepthsAndCarriesOn) {
  // Seven bad forms: no depth, 0, a letter, 21, a number too big for 64 bits, a negative one and
  // an extra word. The valid go perft 1 at the end shows that the engine still works, with the 20
  // moves of the starting position although no position was sent.
  const EngineRun run = Engine("", "go perft\ngo perft 0\ngo perft x\ngo perft 21\ngo perft 99999999999999999999\n"
                             "go perft -3\ngo perft 2 3\nisready\ngo perft 1\nquit\n");
  std::vector<std::string> refusals;
  for (const std::string& line : run.lines)
    if (line.rfind("info string perft refused", 0) == 0) refusals.push_back(line);
  EXPECT_EQ(refusals.size(), 7u);
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "readyok"), run.lines.end());
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "Nodes searched: 20"), run.lines.end());
  EXPECT_EQ(run.status, 0);
}

TEST(PerftCommand, CommandLinePerft) {
  EngineRun run = Engine("perft 2", "");
  size_t moves;
  long long sum;
  EXPECT_EQ(Divide(run.lines, moves, sum), 400);
  EXPECT_EQ(run.status, 0);
  run = Engine("perft 3 '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1'", "");
  EXPECT_EQ(Divide(run.lines, moves, sum), 2812);
  EXPECT_EQ(run.status, 0);
  run = Engine("perft 1 startpos moves e2e4", "");
  EXPECT_EQ(Divide(run.lines, moves, sum), 20);
  // On the command line a refusal ends the process with status 1, whereas a refused go perft
  // leaves it running and the final status 0.
  run = Engine("perft 0", "");
  EXPECT_EQ(run.status, 1);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back().rfind("info string perft refused", 0), 0u);
  run = Engine("perft 2 'not a fen'", "");
  EXPECT_EQ(run.status, 1);
}

TEST(PositionMoves, AMoveThatIsNotGeneratedEndsTheProgram) {
  static const char* const WORDS[] = {"e1e3", "e2e5", "e7e5", "e1g1", "a7a8q", "xyz", "e2e4e"};
  for (const char* word : WORDS) {
    const EngineRun run = Engine("", std::string("position startpos moves e2e4 d7d5 ") + word + "\nisready\nquit\n");
    // The checks below index the last two lines, so there must be at least two.
    ASSERT_GE(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[run.lines.size() - 2], "*** ERRORE ***") << word;
    // Being the last line, it also shows that the isready sent afterwards got no answer.
    EXPECT_EQ(run.lines.back(), std::string("moves? ") + word);
    EXPECT_EQ(run.status, 1);
  }
  // Castling, en passant and promotion words are found among the generated moves.
  const EngineRun run = Engine("", "position fen r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1 moves e5d6 e8g8 b7b8q a8b8 e1c1\n"
                             "go perft 1\nquit\n");
  EXPECT_EQ(run.status, 0);
  size_t moves;
  long long sum;
  // Any positive total will do: it shows that all five moves were accepted and that the position
  // can still be searched.
  EXPECT_GT(Divide(run.lines, moves, sum), 0);
}

}  // namespace
