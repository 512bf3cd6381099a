// The real engine binary driven through its standard input.
#include <gtest/gtest.h>

#include <algorithm>

#include "common_process.h"
#include "pipe_process.h"

namespace {

// The banner and the block cache's size line that start-up prints.
constexpr size_t START_LINES = 4;

// Runs the engine once with the whole input given up front and returns its exit status and output.
// A test built on it cannot react to a reply, so those that must wait for one before the next
// command use EngineProcess instead.
ProcessResult Engine(const std::string& input, const std::vector<std::string>& args = {}) {
  return RunProgram(VELBRIN_BIN, args, input);
}

// Compares whole lines, so a longer line that merely contains the text, or one that differs by a
// trailing blank, does not count. Where the line stands and how often it occurs are not checked.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Pins the complete reply to `uci` by line index: 0 to 3 are the start-up lines, 4 to 7 the id
// lines, 8 to 39 the options and 40 is uciok. One line more or less at start-up shifts everything
// after it.
TEST(Uci, BannerIdentificationAndOptions) {
  ProcessResult r = Engine("uci\nquit\n");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> lines = Lines(r.out);
  // The sum is 4 + 4 + 32 + 1 = 41 lines. It has to be an ASSERT because the indexing below goes
  // up to lines[40] and would read past the end of a shorter reply.
  ASSERT_GE(lines.size(), START_LINES + 4u + 32u + 1u);
  EXPECT_EQ(lines[0], "Velbrin-Beta verzione 424242-Beta");
  EXPECT_EQ(lines[1], "Capitalist multicore mode compiled");
  EXPECT_EQ(lines[2], "TarnoBases enabled by compile");
  EXPECT_EQ(lines[3], "TotalBaseCache is 1mb");
  EXPECT_EQ(lines[4], "id name Velbrin-Beta verzione 424242-Beta");
  // rfind with start position 0 can match only at the beginning of the line, so this is a prefix
  // test. The rest of this line and of the next two is left open.
  EXPECT_EQ(lines[5].rfind("id author", 0), 0u);
  EXPECT_EQ(lines[6].rfind("id copyright", 0), 0u);
  EXPECT_EQ(lines[7].rfind("id dedication", 0), 0u);
  // The order of the entries is part of the check, since entry i is compared with one fixed output
  // line. A new option changes the 32 here, in the size check and in the loop, and also the index
  // of uciok and the total of 41.
  const char* const options[32] = {
      "option name Hash type spin min 1 max 65536 default 32",
      "option name PawnsHash type spin min 1 max 1024 default 2",
      "option name TitanicMode (Capitalist!) type check default false",
      "option name TitanicCPUsSizings (Capitalist!) type spin min 1 max 64 default 1",
      "option name Threads type spin min 1 max 64 default 1",
      "option name Ponder type check default false",
      "option name VerifyNullMove type check default true",
      "option name AlternativeTimeUsage (beta) type check default false",
      "option name AllowInstantMoveFromHash (ponder off only) type check default true",
      "option name BufferTime (milliseconds) type spin min 0 max 10000 default 0",
      "option name TarnoTripleBaseDirectory type string default <empty>",
      "option name LoadTarnoTripleBases type button",
      "option name TarnoTotalBaseDirectory type string default <empty>",
      "option name RegisterTarnoTotalBases type button",
      "option name TarnoTotalBaseCacheSize type spin min 1 max 1024 default 1",
      "option name MultiPV type spin min 1 max 250 default 1",
      "option name MultiCentiPawnPV type spin min 1 max 65535 default 65535",
      "option name RandomCount type spin min 0 max 8 default 0",
      "option name RandomBits type spin min 1 max 3 default 1",
      "option name UCI_BishopPairScale (centipawns) type spin min 0 max 150 default 45",
      "option name UCI_PawnScale (centipawns) type spin min 50 max 200 default 100",
      "option name UCI_KnightScale (centipawns) type spin min 150 max 500 default 300",
      "option name UCI_BishopScale (centipawns) type spin min 150 max 500 default 310",
      "option name UCI_RookScale (centipawns) type spin min 300 max 700 default 500",
      "option name UCI_QueenScale (centipawns) type spin min 500 max 1500 default 950",
      "option name AlwaysAnalyze type check default false",
      "option name SendCurrmove type check default false",
      "option name GetFEN type button",
      "option name SyzygyPath type string default <empty>",
      "option name SyzygyProbeDepth type spin min 1 max 100 default 1",
      "option name Syzygy50MoveRule type check default true",
      "option name SyzygyProbeLimit type spin min 0 max 7 default 7"};
  for (int i = 0; i < 32; i++) EXPECT_EQ(lines[8 + i], options[i]);
  EXPECT_EQ(lines[40], "uciok");
  // An exact count, where the check at the top gives only a minimum: nothing may follow uciok, so
  // `quit` has to end the engine without printing.
  EXPECT_EQ(lines.size(), 41u);
}

// A command is its whole first word: "ucinewgame" and "uciok" are not "uci",
// and a one-word command with more words after it is not that command.
TEST(Uci, OnlyExactWordsTrigger) {
  // Five commands but only four expected replies: `ucinewgame` is carried out without a word. The
  // final plain `isready` shows that the rejected lines before it did not stop the engine from
  // reading on.
  ProcessResult r = Engine("ucinewgame\nuciok\nisready now\nfoo\nisready\n");
  std::vector<std::string> lines = Lines(r.out);
  // With fewer than four lines of output, begin() + START_LINES would lie past the end. The
  // minimum turns that case into an empty reply, which then fails the comparison below in the
  // normal way.
  const std::vector<std::string> reply(lines.begin() + std::min(lines.size(), START_LINES), lines.end());
  EXPECT_EQ(reply, (std::vector<std::string>{"info string unknown command uciok",
                                             "info string ignored: isready takes no arguments",
                                             "info string unknown command foo", "readyok"}));
  EXPECT_EQ(r.status, 0) << "end of input ends the engine as quit does";
}

// One command line, without its newline, and all the lines the engine must print after the
// start-up lines. An empty reply means that the command has to stay silent.
struct OptionCase {
  const char* command;
  std::vector<std::string> reply;
};

// The echo shows the value in force, not the one asked for. Out-of-range numbers are clamped
// (Threads 100 gives 64), sizes between two powers of two go down to the lower one (Hash 100 gives
// 64, PawnsHash 3 gives 2), and unreadable values become false or 0. Zero or negative hash sizes
// are refused instead of clamped, while the TarnoTotalBaseCacheSize raises them to 1. A suffix in
// parentheses may be left out of the name.
TEST(Uci, SetOptionEchoesAndClamps) {
  const OptionCase cases[] = {
      {"setoption name Hash value 100", {"info string Optional TranspositionalTabularSizing 64"}},
      {"setoption name TranspositionalTabularSizing value 1", {"info string Optional TranspositionalTabularSizing 1"}},
      {"setoption name PawnsHash value 3", {"info string Optional PawnsZobrist 2"}},
      {"setoption name PawnsHash value 5000", {"info string Optional PawnsZobrist 1024"}},
      {"setoption name TitanicCPUsSizings (Capitalist!) value 99",
       {"info string Optional TitanicCPUsSizings (Capitalist!) 64"}},
      {"setoption name Threads value 100", {"info string Optional Threads 64"}},
      {"setoption name Threads value 0", {"info string Optional Threads 1"}},
      {"setoption name TitanicCPUsSizings value 0", {"info string Optional TitanicCPUsSizings (Capitalist!) 1"}},
      {"setoption name TitanicMode value true", {}},
      {"setoption name MultiPV value 0", {"info string Optional MultiPV 1"}},
      {"setoption name MultiPV value 300", {"info string Optional MultiPV 250"}},
      {"setoption name MultiCentiPawnPV value 70000", {"info string Optional MultiCentiPawnPV 65535"}},
      {"setoption name Ponder value maybe", {"info string Optional Ponder false"}},
      {"setoption name Ponder value true", {"info string Optional Ponder true"}},
      {"setoption name BufferTime (milliseconds) value -5", {"info string Optional BufferTime 0"}},
      {"setoption name BufferTime value abc", {"info string Optional BufferTime 0"}},
      {"setoption name UCI_QueenScale (centipawns) value 2000", {"info string Optional UCI_QueenScale 1500"}},
      {"setoption name UCI_BishopPairScale value 0", {"info string Optional UCI_BishopPairScale 0"}},
      {"setoption name RandomBits value 9", {"info string Optional RandomBits 3"}},
      {"setoption name VerifyNullMove value false", {"info string Optional VerifyNullMove false"}},
      {"setoption name AlternativeTimeUsage (beta) value true", {"info string Optional AlternativeTimeUsage true"}},
      {"setoption name AllowInstantMoveFromHash value false", {"info string Optional AllowInstantMoveFromHash false"}},
      {"setoption name AlwaysAnalyze value true", {"info string Optional AlwaysAnalyze true"}},
      {"setoption name SendCurrmove value true", {"info string Optional SendCurrmove true"}},
      {"setoption name TarnoTotalBaseCacheSize value 3", {"info string TotalBaseCache is 2mb"}},
      {"setoption name TarnoTotalBaseCacheSize value -1", {"info string TotalBaseCache is 1mb"}},
      {"setoption name TarnoTotalBaseCacheSize value 0", {"info string TotalBaseCache is 1mb"}},
      {"setoption name TarnoTotalBaseCacheSize value 5000", {"info string TotalBaseCache is 1024mb"}},
      {"setoption name GetFEN", {"info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"}},
      {"setoption name Hash", {}},
      {"setoption name NoSuchOption value 3", {"info string unknown option NoSuchOption"}},
      {"setoption name Hash value 0", {"info string Hash refused: at least 1 MB"}},
      {"setoption name PawnsHash value -3", {"info string PawnsHash refused: at least 1 MB"}},
  };
  // A new process for each case, so that no setting carries over into the next one and the cases
  // can be reordered or extended freely.
  for (const OptionCase& c : cases) {
    ProcessResult r = Engine(std::string(c.command) + "\n");
    std::vector<std::string> lines = Lines(r.out);
    // Guards the iterator arithmetic in the next statement, which is valid only if the start-up
    // lines are all there.
    ASSERT_GE(lines.size(), START_LINES);
    std::vector<std::string> reply(lines.begin() + START_LINES, lines.end());
    // The whole remainder is compared, so an additional line fails the case just as a missing one
    // does.
    EXPECT_EQ(reply, c.reply) << c.command;
    // A refused value or an unknown option is only reported; the engine still ends normally at the
    // end of its input.
    EXPECT_EQ(r.status, 0) << c.command;
  }
}

TEST(Uci, DirectoryTooLongIsRefused) {
  // 1500 characters are well above the limit of 1023 that the refusal names.
  std::string dir(1500, 'x');
  ProcessResult r = Engine("setoption name TarnoTotalBaseDirectory value " + dir + "\n");
  std::vector<std::string> lines = Lines(r.out);
  EXPECT_TRUE(Has(lines, "info string TarnoTotalBaseDirectory refused: longer than 1023 characters"));
  // The blank at the end belongs to the expected line: it is the echo with nothing after it. As
  // Has compares whole lines, a directory cut to the permitted length would fail here.
  EXPECT_TRUE(Has(lines, "info string Optional TarnoTotalBaseDirectory "));  // the setting stays empty
  EXPECT_FALSE(Has(lines, "info string Reading directory " + dir)) << "nothing is read";
}

// Each position is followed by its own GetFEN, so the output shows the state after each step. In
// the first, g1f3 is the only move since the last pawn move and Black has moved once, which gives
// the counters 1 and 2.
TEST(Uci, GetFenAfterPositions) {
  ProcessResult r = Engine(
      "position startpos moves e2e4 e7e5 g1f3\nsetoption name GetFEN\n"
      "position fen 4k3/8/8/8/8/8/8/4K2R w K e3 7 40\nsetoption name GetFEN\n"
      "position fen 8/8/8/8/8/8/8/8 w -\nsetoption name GetFEN\n");
  std::vector<std::string> lines = Lines(r.out);
  EXPECT_TRUE(Has(lines, "info string rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"));
  // An en-passant square that no pawn can use is dropped.
  EXPECT_TRUE(Has(lines, "info string 4k3/8/8/8/8/8/8/4K2R w K - 7 40"));
  // A FEN with three fields is refused and leaves the position as it was.
  EXPECT_TRUE(Has(lines, "info string position refused: a FEN needs at least four fields"));
  // One copy comes from the second GetFEN and one from the third, after the refused FEN. Has would
  // be content with the first alone and could not tell whether the position survived the refusal.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "info string 4k3/8/8/8/8/8/8/4K2R w K - 7 40"), 2);
  // Too few fields are a refusal and not a fatal error, unlike the malformed FENs of
  // FatalPositionErrorsEndWithStatusOne, which end the engine with status 1.
  EXPECT_EQ(r.status, 0);
}

// The move number that GetFEN writes is the FEN's, counted on by every Black
// move played since, at least 1, and a search in between does not change it.
TEST(Uci, GetFenCountsFullMoves) {
  // `position` is the text after the word "position", `fen` the full FEN that GetFEN must give
  // both before and after a search.
  struct Case {
    const char* position;
    const char* fen;
  };
  // Two cases traced: from "3 40" with Black to move, e8d8 e1d1 adds two half-moves and one Black
  // move, giving "5 41". A move number of -7 is first raised to 1, then e8d8 counts it on to 2. An
  // unreadable number such as x counts as 1.
  const Case cases[] = {
      {"startpos", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {"startpos moves e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
      {"fen 4k3/8/8/8/8/8/8/4K3 b - - 3 40 moves e8d8", "3k4/8/8/8/8/8/8/4K3 w - - 4 41"},
      {"fen 4k3/8/8/8/8/8/8/4K3 b - - 3 40 moves e8d8 e1d1", "3k4/8/8/8/8/8/8/3K4 b - - 5 41"},
      {"fen 4k3/8/8/8/8/8/8/4K3 w - - 0 0", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4K3 b - - 0 -7 moves e8d8", "3k4/8/8/8/8/8/8/4K3 w - - 1 2"},
      {"fen 4k3/8/8/8/8/8/8/4K3 w - - 0 x", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // An interactive process is needed here, because the second GetFEN may be sent only after the
    // search has answered.
    EngineProcess e;
    e.Send(std::string("position ") + c.position);
    e.Send("setoption name GetFEN");
    EXPECT_EQ(e.WaitFor("info string", 20), std::string("info string ") + c.fen);
    e.Send("go depth 2");
    // Waiting for the bestmove puts the next GetFEN after the end of the search, so it shows the
    // position that the search left behind.
    EXPECT_NE(e.WaitFor("bestmove", 20), "");
    e.Send("setoption name GetFEN");
    EXPECT_EQ(e.WaitFor("info string", 20), std::string("info string ") + c.fen);
  }
}

TEST(Uci, OverlongLineIsIgnored) {
  // 70000 characters exceed the limit of 65535 even without the words in front of them.
  std::string line(70000, 'a');
  ProcessResult r = Engine("position startpos " + line + "\nisready\n");
  std::vector<std::string> lines = Lines(r.out);
  EXPECT_TRUE(Has(lines, "info string input line longer than 65535 characters ignored"));
  // With readyok as the last line, the engine has found the end of the overlong line and taken the
  // next one as a command of its own.
  EXPECT_EQ(lines.back(), "readyok");
  EXPECT_EQ(r.status, 0);
}

TEST(Uci, MoveListLongerThanTheStackIsRefused) {
  std::string moves;
  // Both sides move a knight out and back, so the four moves return to the same placement and can
  // be repeated legally as often as needed. 200 rounds make 800 moves, above the limit of 724.
  for (int i = 0; i < 200; i++) moves += " g1f3 g8f6 f3g1 f6g8";
  ProcessResult r = Engine("position startpos moves" + moves + "\nsetoption name GetFEN\n");
  std::vector<std::string> lines = Lines(r.out);
  EXPECT_TRUE(Has(lines, "info string position refused: more than 724 moves"));
  // The list is refused as a whole, not cut at the limit. The counters prove it: 724 moves are 181
  // full rounds and would restore the same placement, but not the "0 1" at the end.
  EXPECT_TRUE(Has(lines, "info string rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  EXPECT_EQ(r.status, 0);
}

// Each list has 150 * 4 = 600 moves and is accepted by itself, but the 20 commands in one process
// add up to 12000. Keys left over from one set-up to the next would soon pass the limit for a
// single list.
TEST(Uci, RepeatedSetUpsNeverOverflowTheKeyStack) {
  std::string moves;
  for (int i = 0; i < 150; i++) moves += " g1f3 g8f6 f3g1 f6g8";
  std::string input;
  for (int i = 0; i < 20; i++) input += "position startpos moves" + moves + "\n";
  ProcessResult r = Engine(input + "isready\n");
  EXPECT_EQ(Lines(r.out).back(), "readyok");
  EXPECT_EQ(r.status, 0);
}

// `header` and `message` are the first two lines expected after the start-up lines. A null header
// marks a position that must be accepted, and its message is then null as well.
struct FatalCase {
  const char* command;
  const char* header;
  const char* message;
};

// Text that cannot be read as a FEN gives the "FEN ERR" header; a readable position that breaks
// the rules of chess, or a move that cannot be played, gives "ERRORE". The accepted cases mark the
// borders: a king and rook at home without a castling right are fine, and so are seven knights,
// while 8 + 3 = 11 exceed the ten that two originals and eight promotions allow.
TEST(Uci, FatalPositionErrorsEndWithStatusOne) {
  const FatalCase cases[] = {
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", "*** ERRORE ***",
       "bad position: a castling right without its king and rook on their squares"},
      {"position fen 4k3/8/8/8/8/8/8/4K2R w - - 0 1", nullptr, nullptr},
      {"position fen 4k3/8/8/8/8/8/8/8 w - - 0 1", "*** ERRORE ***", "bad position: White has 0 kings, not 1"},
      {"position fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1", "*** ERRORE ***", "bad position: White has 2 kings, not 1"},
      {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "*** ERRORE ***", "bad position: Black has 0 kings, not 1"},
      {"position fen 4k3/8/8/8/8/8/8/NNNNKNNN w - - 0 1", nullptr, nullptr},
      {"position fen 4k3/8/8/8/8/nnnnnnnn/nnn5/4K3 w - - 0 1", "*** ERRORE ***",
       "bad position: Black has 11 knights, at most 10"},
      {"position fen 4k2R/8/8/8/8/8/8/4K3 w - - 0 1", "*** ERRORE ***", "bad position: White to move can capture the king"},
      {"position fen 4k3/8/8/8/8/8/8/r3K3 b - - 0 1", "*** ERRORE ***", "bad position: Black to move can capture the king"},
      {"position fen 4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "*** ERRORE ***",
       "bad position: a pawn on the first or eighth rank"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1", "*** FEN ERR ***", "FEN side to move 'x': neither w nor b"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w kK - 0 1", "*** FEN ERR ***",
       "FEN castling rights 'kK': neither - nor some of K, Q, k, q in this order"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - z9 0 1", "*** FEN ERR ***",
       "FEN en passant square 'z9': neither - nor a square such as e3"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - i1 0 1", "*** FEN ERR ***",
       "FEN en passant square 'i1': neither - nor a square such as e3"},
      {"position fen 4k3/8/8/8/8/8/8/4KX2 w - - 0 1", "*** FEN ERR ***",
       "FEN 4k3/8/8/8/8/8/8/4KX2: 'X' on rank 1 is neither a piece letter nor a count of empty squares"},
      {"position fen 4k3/8/8/8/8/8/8/4K9 w - - 0 1", "*** FEN ERR ***",
       "FEN 4k3/8/8/8/8/8/8/4K9: '9' on rank 1 is neither a piece letter nor a count of empty squares"},
      // The board is exactly 8 ranks of 8 squares: nothing is padded or left over.
      {"position fen 4k3/8/8/8/8/8/8Q/4K3 w - - 0 1", "*** FEN ERR ***", "FEN 4k3/8/8/8/8/8/8Q/4K3: rank 2 has more than 8 squares"},
      {"position fen 4k3/8/8/8/8/8/8/4K3Q w - - 0 1", "*** FEN ERR ***", "FEN 4k3/8/8/8/8/8/8/4K3Q: rank 1 has more than 8 squares"},
      {"position fen 4k3/8/8/8/8/8/8/4K4 w - - 0 1", "*** FEN ERR ***", "FEN 4k3/8/8/8/8/8/8/4K4: rank 1 has more than 8 squares"},
      {"position fen 4k3/8/8/8/8/8/8/4K2 w - - 0 1", "*** FEN ERR ***", "FEN 4k3/8/8/8/8/8/8/4K2: rank 1 has 7 squares, not 8"},
      {"position fen 4k3/8/8/7/8/8/8/4K3 w - - 0 1", "*** FEN ERR ***", "FEN 4k3/8/8/7/8/8/8/4K3: rank 5 has 7 squares, not 8"},
      {"position fen 4k3/8/8/8/8/8/8//4K3 w - - 0 1", "*** FEN ERR ***", "FEN 4k3/8/8/8/8/8/8//4K3: the board has 9 ranks, not 8"},
      {"position fen 4k3/8/8/8/8/8/4K3 w - - 0 1", "*** FEN ERR ***", "FEN 4k3/8/8/8/8/8/4K3: the board has 7 ranks, not 8"},
      {"position fen 8/8/8/8/8/8/8/8/K6k w - - 0 1", "*** FEN ERR ***", "FEN 8/8/8/8/8/8/8/8/K6k: the board has 9 ranks, not 8"},
      {"position startpos moves e2e4 e7e5 e1e3", "*** ERRORE ***", "moves? e1e3"},
      {"position startpos moves e2e4 xyzzy", "*** ERRORE ***", "moves? xyzzy"},
      {"position startpos moves e1g1", "*** ERRORE ***", "moves? e1g1"},
  };
  for (const FatalCase& c : cases) {
    // The `isready` is a probe: an engine that survived the bad position would answer it, so the
    // missing readyok below shows that nothing more was read after the error.
    ProcessResult r = Engine(std::string(c.command) + "\nisready\n");
    std::vector<std::string> lines = Lines(r.out);
    // For an accepted position the exit status is the whole check, as a fatal error would have
    // made it 1.
    if (!c.header) {
      EXPECT_EQ(r.status, 0) << c.command;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.command;
    ASSERT_GE(lines.size(), START_LINES + 1) << c.command;
    EXPECT_EQ(lines[START_LINES], c.header) << c.command;
    if (c.message) {
      EXPECT_EQ(lines[START_LINES + 1], c.message) << c.command;
    }
    EXPECT_FALSE(Has(lines, "readyok")) << c.command;
  }
}

}  // namespace

namespace {

// Input that ends during a search stops it as `stop` does, whatever its
// limits: the bestmove follows and the engine ends as on `quit`.
TEST(Uci, EndOfInputDuringASearch) {
  // The list mixes searches that end by themselves, such as depth 4, with ones that would not end
  // in time: `go depth` without a number has no limit, and 600000 ms for a single move are ten
  // minutes, far beyond the 60 seconds allowed below.
  const char* const gos[] = {"go depth 4",  "go infinite", "go movetime 200", "go", "go depth",
                             "go ponder",   "go wtime 999999999999999999 btime 500",
                             "go wtime 600000 btime 600000 movestogo 1",
                             "go nodes 50000", "go mate 3"};
  for (const char* go : gos) {
    SCOPED_TRACE(go);
    EngineProcess e;
    e.Send("position startpos");
    e.Send(go);
    // Closed right after `go`, without waiting for any output, so the end of input may arrive when
    // the search has hardly begun. The bestmove is due even then.
    e.CloseInput();
    // Hang guard only: a search left running would take years here.
    EXPECT_NE(e.WaitFor("bestmove ", 60), "");
    // The bestmove alone would not show that the process ends too; status 0 is the same as after
    // `quit`.
    EXPECT_EQ(e.WaitExit(60), 0);
  }
}

}  // namespace
