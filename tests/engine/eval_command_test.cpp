/*
 * Runs the engine binary as a child process and checks the text of its evaluation, once from the
 * `eval` command-line argument and once from the `eval` command on standard input. RunProgram
 * captures status and output, and the two helpers then look for a whole line or a line start, so
 * extra lines do no harm.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common_process.h"

namespace {

bool HasLine(const std::string& out, const std::string& line) {
  const std::vector<std::string> lines = Lines(out);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool HasPrefix(const std::string& out, const std::string& prefix) {
  // Serves lines whose later numbers are not pinned; rfind from position 0 can match only at the
  // line's start.
  for (const std::string& l : Lines(out))
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(EvalCommand, CommandLineEvaluatesOneFen) {
  const ProcessResult r = RunProgram(VELBRIN_BIN, {"eval", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(HasLine(r.out, "info string eval 312 (white view)")) << r.out;
  EXPECT_TRUE(HasPrefix(r.out, "info string material 125 token 184")) << r.out;
  // The counters may be left out; the side to move decides this one.
  const ProcessResult b = RunProgram(VELBRIN_BIN, {"eval", "4k3/8/8/8/8/8/4P3/4K3", "b", "-", "-"}, "");
  EXPECT_EQ(b.status, 0);
  // The same pieces give 312 with White to move, so 0 shows that the separate "b" argument was
  // read.
  EXPECT_TRUE(HasLine(b.out, "info string eval 0 (white view)")) << b.out;
}

TEST(EvalCommand, UciEvalPrintsTheParts) {
  const ProcessResult r = RunProgram(VELBRIN_BIN, {}, "position startpos\neval\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(HasLine(r.out, "info string eval 0 (white view)")) << r.out;
  for (const char* part : {"info string material ", "info string piece-square ", "info string pawn structure ",
                           "info string piece terms ", "info string king safety ", "info string passed pawns "})
    EXPECT_TRUE(HasPrefix(r.out, part)) << part;
  // A word after "eval" is not the command.
  const ProcessResult other = RunProgram(VELBRIN_BIN, {}, "eval now\nquit\n");
  EXPECT_FALSE(HasPrefix(other.out, "info string eval")) << other.out;
}

}  // namespace
