// Syzygy tables through the real binary: loading, the root kept to the
// moves that keep the tables' result, the probe of the search and its
// options, and damaged or foreign files beside good ones.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tbprobe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "board/set_position.h"
#include "eval/evaluation.h"
#include "tablebase/Syzygy.h"
#include "tablebase/Tarno_glue.h"
#include "base/settings.h"
#include "common_tarnogen.h"
#include "engine_setup.h"
#include "engine_syzygy.h"
#include "pipe_process.h"

namespace {

#define NEED_TABLES()                                                       \
  if (!HaveSyzygy()) GTEST_SKIP() << "no Syzygy test tables in " << SyzygyDir()

// One engine with the tables loaded (or other options given first).
struct Session {
  EngineProcess engine;
  std::vector<std::string> loadLines;
  ~Session() {
    engine.Send("quit");
    engine.WaitExit(10);
  }
  explicit Session(const std::vector<std::string>& options = {}, const std::string& path = SyzygyDir()) {
    engine.Send("uci");
    engine.WaitFor("uciok", 10);
    for (const std::string& o : options) engine.Send("setoption name " + o);
    engine.Send("setoption name SyzygyPath value " + path);
    engine.Send("isready");
    engine.WaitFor("readyok", 30, &loadLines);
  }
  // The lines of one search, through its bestmove line.
  std::vector<std::string> Go(const std::string& position, const std::string& go) {
    std::vector<std::string> lines;
    engine.Send("position " + position);
    engine.Send("go " + go);
    engine.WaitFor("bestmove", 120, &lines);
    return lines;
  }
};

std::string Word(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + " ");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}
std::string BestMove(const std::vector<std::string>& lines) {
  return lines.empty() || lines.back().rfind("bestmove", 0) ? "" : Word(" " + lines.back() + " ", "bestmove");
}
// The score of the last line with one ("cp N" as N; "mate N" as 30000 -+ N).
int LastScore(const std::vector<std::string>& lines) {
  for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
    const std::string cp = Word(*l, "cp"), mate = Word(*l, "mate");
    if (!cp.empty()) return std::stoi(cp);
    if (!mate.empty()) return std::stoi(mate) > 0 ? 30000 - std::stoi(mate) : -30000 - std::stoi(mate);
  }
  return -99999;
}
long long MostTbHits(const std::vector<std::string>& lines) {
  long long most = 0;
  for (const std::string& l : lines) {
    const std::string t = Word(l, "tbhits");
    if (!t.empty()) most = std::max(most, std::stoll(t));
  }
  return most;
}
bool HasLine(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

// Plays a game of the engine against itself from fen, `go depth`, until it
// ends or `plies` are played; the table result of the side that moved is
// checked after every move to be no worse than before it.
struct Game {
  bool mated = false, drawnByRule = false;
  int plies = 0;
  std::string failure;
};
Game SelfPlay(Session& s, const std::string& fen, int depth, int plies) {
  EngineTablesOnce();
  TestPosition t;
  t.SetFen(fen);
  Game g;
  std::string moves;
  for (; g.plies < plies; g.plies++) {
    if (LegalMoves(t.get()).empty()) {
      g.mated = InCheck(t.get());
      return g;
    }
    if (t->DYN->reversible >= 100) {
      g.drawnByRule = true;
      return g;
    }
    const int before = LibraryWdl(t.get());
    const std::vector<std::string> lines =
        s.Go("fen " + fen + (moves.empty() ? "" : " moves" + moves), "depth " + std::to_string(depth));
    const std::string best = BestMove(lines);
    const uint32 m = ParseMoveText(t.get(), best.c_str());
    if (!m) {
      g.failure = "no legal bestmove '" + best + "' after" + moves;
      return g;
    }
    Make(t.get(), m);
    moves += " " + best;
    const int after = LibraryWdl(t.get());
    // The mover's result is the opponent's mirrored (4 - wdl).
    if (before >= 0 && (after < 0 ? 0 : 4 - after) < before && !LegalMoves(t.get()).empty()) {
      g.failure = "the result " + std::to_string(before) + " fell to " + std::to_string(4 - after) + " with" + moves;
      return g;
    }
  }
  return g;
}

TEST(Syzygy, LoadingReportsTablesFoundAndUnloadingAnswers) {
  NEED_TABLES();
  int wdl = 0, dtz = 0;
  for (const char* kind : {"rtbw", "rtbz"}) {
    const std::string cmd = "ls " + SyzygyDir() + "/*." + kind + " | wc -l";
    FILE* f = popen(cmd.c_str(), "r");
    int n = 0;
    ASSERT_EQ(fscanf(f, "%d", &n), 1);
    pclose(f);
    (kind[3] == 'w' ? wdl : dtz) = n;
  }
  Session s;
  const std::string want = "info string Syzygy tables: " + std::to_string(wdl) + " WDL, " + std::to_string(dtz) +
                           " DTZ, largest " + std::to_string(LibraryLoaded() ? (int)TB_LARGEST : 0) + " men";
  EXPECT_TRUE(HasLine(s.loadLines, want)) << want;
  // A table root scores in the table band; unloaded, the search's own score.
  const std::string kqk = "fen 8/8/8/8/8/3k4/8/3KQ3 w - - 0 1";
  const int loaded = LastScore(s.Go(kqk, "depth 4"));
  EXPECT_GT(loaded, 20000);
  EXPECT_LT(loaded, 25000);
  std::vector<std::string> lines;
  s.engine.Send("setoption name SyzygyPath value <empty>");
  s.engine.Send("isready");
  s.engine.WaitFor("readyok", 10, &lines);
  EXPECT_TRUE(HasLine(lines, "info string Syzygy tables unloaded"));
  EXPECT_LT(LastScore(s.Go(kqk, "depth 4")), 20000);
}

// Won endings played out by the engine against itself: mate within the
// fifty-move rule, and no move of either side worsens its table result.
TEST(Syzygy, SelfPlayWinsWithinTheRuleAndKeepsEveryResult) {
  NEED_TABLES();
  struct Case {
    const char* name;
    const char* fen;
    int plies;
    bool mate;
  };
  const Case cases[] = {
      {"KQK", "8/8/8/8/8/3k4/8/3KQ3 w - - 0 1", 60, true},
      {"KRK", "8/R7/1k6/8/8/8/8/7K w - - 0 1", 80, true},
      {"KPK", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 90, true},
      {"KRPvK", "8/8/8/3k4/8/8/4PR2/4K3 b - - 0 1", 90, true},
      // The counter leaves three plies to spare over the shortest win: only
      // the moves the tables rank best keep the win within the rule.
      {"KRK at counter 66", "8/R7/1k6/8/8/8/8/7K w - - 66 60", 40, true},
      // Drawn rook endings: held for 40 plies by both sides.
      {"KRvKR", "8/8/3k4/3r4/8/8/3R4/3K4 w - - 0 1", 40, false},
      {"KBvKP", "8/8/8/4k3/8/8/1p6/1B2K3 w - - 0 1", 40, false},
  };
  Session s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Game g = SelfPlay(s, c.fen, 8, c.plies);
    EXPECT_EQ(g.failure, "");
    EXPECT_FALSE(g.drawnByRule);
    if (c.mate) {
      EXPECT_TRUE(g.mated) << "no mate in " << g.plies << " plies";
    }
  }
}

TEST(Syzygy, RuleOptionDecidesACursedWin) {
  NEED_TABLES();
  // KRB v KR, won in 110 plies to the next capture: a draw under the rule.
  const std::string cursed = "fen 8/1r6/8/4R3/6K1/1B6/8/5k2 w - - 0 1";
  Session rule;
  EXPECT_EQ(LastScore(rule.Go(cursed, "depth 6")), 0);
  Session free({"Syzygy50MoveRule value false"});
  EXPECT_GT(LastScore(free.Go(cursed, "depth 6")), 20000);
}

// Searches that reach table endings count their probes (from an ending of
// eight men and from fourteen); a probe limit of 0 or a probe depth beyond
// the search turns them off.
TEST(Syzygy, SearchProbesCountInTbhitsAndTheOptionsTurnThemOff) {
  NEED_TABLES();
  const std::string rookEnding = "fen 8/5pk1/6p1/8/3R4/6P1/r4PK1/8 w - - 0 1";
  // Fourteen men: only lines of many exchanges reach five.
  const std::string fourteen = "fen 6k1/6p1/P6p/r1N5/5p2/7P/1b3PP1/4R1K1 w - - 0 1";
  struct Case {
    std::vector<std::string> options;
    bool probes;
    const std::string& position;
  };
  const Case cases[] = {{{}, true, rookEnding},
                        {{}, true, fourteen},
                        {{"SyzygyProbeLimit value 0"}, false, rookEnding},
                        {{"SyzygyProbeDepth value 100"}, false, rookEnding},
                        {{"TitanicMode value true", "TitanicCPUsSizings value 4"}, true, rookEnding}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.options.empty() ? "defaults" : c.options[0]) + " " + c.position);
    Session s(c.options);
    const std::vector<std::string> lines = s.Go(c.position, "depth 14");
    EXPECT_NE(BestMove(lines), "");
    if (c.probes) {
      EXPECT_GT(MostTbHits(lines), 0);
    } else {
      EXPECT_EQ(MostTbHits(lines), 0);
    }
  }
}

// Precedence with the own bases. At the root Syzygy decides while the rule
// is on (a table score, at most 24000) and the total bases otherwise (their
// band lies above); in the search the triple bases answer the nodes they
// cover, so Syzygy probes only the others.
TEST(Syzygy, PrecedenceWithTheOwnBases) {
  NEED_TABLES();
  Cartella dir;
  ASSERT_EQ(Tarnogen(dir.path(), {"--mem", "--recurse", "KRK", "KQK"}).status, 0);
  ASSERT_EQ(Tarnogen(dir.path(), {"--TarnoTripleBase", "--recurse", "R", "r"}).status, 0);
  const std::string total = "TarnoTotalBaseDirectory value " + dir.path() + "/TarnoTotalBase";
  const std::string tight = "fen 8/R7/1k6/8/8/8/8/7K w - - 66 60";
  for (const bool rule : {true, false}) {
    SCOPED_TRACE(rule ? "rule on" : "rule off");
    Session s({total, std::string("Syzygy50MoveRule value ") + (rule ? "true" : "false")});
    const int score = LastScore(s.Go(tight, "depth 6"));
    if (rule) {
      EXPECT_GT(score, 20000);
      EXPECT_LE(score, SYZYGY_WIN);
    } else {
      EXPECT_GT(score, SYZYGY_WIN);
      EXPECT_LT(score, 25000);
    }
  }
  // The search's probe over every placement of the rook or queen beside two
  // fixed kings, White to move: KRK nodes go to Syzygy until the triple bases
  // of the rook are loaded, KQK nodes always.
  EngineTablesOnce();
  snprintf(SYZYGY.path, sizeof SYZYGY.path, "%s", SyzygyDir().c_str());
  LoadSyzygy([](const char*) {});
  auto probed = [](char piece) {
    int n = 0, placements = 0;
    for (int sq = 0; sq < 64; sq++) {
      // The kings on e1 and e5; the black one not in check.
      const int f = sq % 8, r = sq / 8;
      if (f == 4 || r == 4 || (piece == 'Q' && std::abs(f - 4) == std::abs(r - 4))) continue;
      std::string board;
      for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
          const int at = 8 * rank + file;
          const char c = at == 4 ? 'K' : at == 36 ? 'k' : at == sq ? piece : 0;
          if (!c) {
            empty++;
            continue;
          }
          if (empty) board += std::to_string(empty);
          empty = 0;
          board += c;
        }
        if (empty) board += std::to_string(empty);
        if (rank) board += '/';
      }
      TestPosition t;
      t.SetFen(board + " w - - 0 1");
      Eval(t.get(), -32000, 32000, 0);
      int score;
      n += SyzygyProbe(t.get(), 100, &score);
      placements++;
    }
    return std::make_pair(n, placements);
  };
  const auto rookAlone = probed('R');
  EXPECT_EQ(rookAlone.first, rookAlone.second);
  snprintf(SETTINGS.triple_dir, sizeof SETTINGS.triple_dir, "%s", dir.path().c_str());
  LoadTarnoTripleBases();
  EXPECT_EQ(probed('R').first, 0);
  const auto queen = probed('Q');
  EXPECT_EQ(queen.first, queen.second);
  SETTINGS.triple_dir[0] = 0;
  TripleBaseDirectoryChanged();
  SYZYGY.path[0] = 0;
  LoadSyzygy([](const char*) {});
}

// Damaged and foreign files named like tables: each refused in one line,
// the good ones load and answer, and nothing hangs.
TEST(Syzygy, DamagedFilesAreRefusedAndTheRestLoads) {
  NEED_TABLES();
  Cartella dir;
  const std::string d = dir.path();
  // A copy of a table, cut at `cut` bytes (0: whole) and with the bytes
  // [flipFrom, flipTo) flipped.
  auto copy = [&](const std::string& name, size_t cut, long flipFrom, long flipTo = -1) {
    std::ifstream in(SyzygyDir() + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cut) bytes.resize(cut);
    for (long i = flipFrom; i >= 0 && i < (flipTo < 0 ? flipFrom + 1 : flipTo); i++) bytes[i] = (char)~bytes[i];
    std::ofstream(d + "/" + name, std::ios::binary) << bytes;
  };
  copy("KQvK.rtbw", 0, -1);
  copy("KQvK.rtbz", 0, -1);
  copy("KRvK.rtbw", 100, -1);  // cut short
  copy("KBvK.rtbw", 0, 1);     // a flipped byte in the magic
  copy("KNvK.rtbw", 0, 4);     // a flipped byte in the header
  // Flipped bytes in the layout after the header, which the library trips
  // over while setting the table up: a WDL table, and a DTZ table beside a
  // sound WDL one.
  copy("KRvKN.rtbw", 0, 5, 64);
  copy("KQvKR.rtbw", 0, -1);
  copy("KQvKR.rtbz", 0, 5, 64);
  std::ofstream(d + "/KPvK.rtbw") << std::string(272, 'x');  // junk of a table's size
  ASSERT_EQ(mkfifo((d + "/KPvK.rtbz").c_str(), 0600), 0);
  Session s({}, "/no/such/folder:" + d);
  for (const std::string& want : std::vector<std::string>{"info string Syzygy directory /no/such/folder not found",
                                  "info string Syzygy table " + d + "/KRvK.rtbw refused",
                                  "info string Syzygy table " + d + "/KBvK.rtbw refused",
                                  "info string Syzygy table " + d + "/KNvK.rtbw refused",
                                  "info string Syzygy table " + d + "/KPvK.rtbw refused",
                                  "info string Syzygy table " + d + "/KPvK.rtbz refused: not a regular file",
                                  "info string Syzygy table " + d + "/KRvKN.rtbw refused: the probing library fails on it",
                                  "info string Syzygy table " + d + "/KQvKR.rtbz refused: the probing library fails on it",
                                  std::string("info string Syzygy tables: 2 WDL, 1 DTZ, largest 4 men")})
    EXPECT_TRUE(HasLine(s.loadLines, want)) << want;
  const int score = LastScore(s.Go("fen 8/8/8/8/8/3k4/8/3KQ3 w - - 0 1", "depth 4"));
  EXPECT_GT(score, 20000);
  // Flipped bytes inside a table's data are not detected; probing it must
  // still neither crash nor hang.
  Cartella flipped;
  std::ifstream in(SyzygyDir() + "/KRvK.rtbw", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 64; i + 16 < bytes.size(); i += 7) bytes[i] = (char)(bytes[i] ^ 0x5a);
  std::ofstream(flipped.path() + "/KRvK.rtbw", std::ios::binary) << bytes;
  Session f({}, flipped.path());
  EXPECT_NE(BestMove(f.Go("fen 8/R7/1k6/8/8/8/8/7K w - - 0 1", "depth 8")), "");
}

}  // namespace
