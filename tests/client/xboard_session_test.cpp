// A real client: the xboard protocol spoken to the engine through the UCI
// adapter from Debian's packages (tools/install_deps.sh installs it), as an
// xboard user's game would. The adapter's log shows what reached the engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common_tarnogen.h"
#include "engine_setup.h"
#include "board/make_move.h"
#include "pipe_process.h"
#include "board/set_position.h"
#include "base/output.h"

namespace {

constexpr double PROMPT = 30.0;

std::string AdapterPath() {
  for (const char* p : {"/usr/games/polyglot", "/usr/bin/polyglot", "/usr/local/bin/polyglot"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

// The game so far on the engine's own board, which checks every move.
class Game {
 public:
  Game() { InitPosition(pos_.get(), const_cast<char*>("startpos")); }
  std::vector<std::string> Legal() {
    std::vector<std::string> out;
    char text[8];
    for (uint32 m : LegalMoves(pos_.get())) out.push_back(Notate(m, text));
    return out;
  }
  bool Play(const std::string& move) {
    const std::vector<std::string> legal = Legal();
    if (std::find(legal.begin(), legal.end(), move) == legal.end()) return false;
    Make(pos_.get(), ParseMoveText(pos_.get(), move.c_str()));
    moves_.push_back(move);
    return true;
  }
  const std::vector<std::string>& moves() const { return moves_; }

 private:
  TestPosition pos_;
  std::vector<std::string> moves_;
};

class XboardSession : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter_ = AdapterPath();
    ASSERT_NE(adapter_, "") << "the xboard adapter is missing: run tools/install_deps.sh";
    log_ = dir_.path() + "/adapter.log";
    gui_ = std::make_unique<PipeProcess>(
        adapter_, std::vector<std::string>{"-noini", "-ec", VELBRIN_BIN, "-log", "true", "-lf", log_}, dir_.path());
    ASSERT_TRUE(gui_->started());
  }

  // The engine's next move, played on the board; "" when none came in time or
  // it was not legal.
  std::string EngineMove(double seconds = PROMPT) {
    const std::string line = gui_->WaitFor("move ", seconds, &seen_);
    if (line.empty()) return "";
    const std::string move = line.substr(5);
    return game_.Play(move) ? move : "illegal " + move;
  }
  void UserMove(const std::string& move) {
    ASSERT_TRUE(game_.Play(move)) << move;
    gui_->Send("usermove " + move);
  }
  void Clocks(int centiseconds) {
    gui_->Send("time " + std::to_string(centiseconds));
    gui_->Send("otim " + std::to_string(centiseconds));
  }
  // What the adapter sent to the engine so far.
  std::vector<std::string> ToEngine() {
    std::ifstream in(log_);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
      const size_t at = l.find("Adapter->Engine: ");
      if (at != std::string::npos) out.push_back(l.substr(at + 17));
    }
    return out;
  }
  // The move the engine is pondering on: the last move of the position sent
  // with the latest `go ... ponder`, once that has been sent.
  std::string PonderedMove() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(PROMPT);
    while (std::chrono::steady_clock::now() < deadline) {
      const std::vector<std::string> sent = ToEngine();
      for (size_t i = sent.size(); i-- > 1;) {
        const std::string go = sent[i] + " ";
        if (go.rfind("go ", 0) != 0 || go.find(" ponder ") == std::string::npos) continue;
        const std::string& position = sent[i - 1];
        if (position.find("moves") == std::string::npos) break;
        const std::string last = position.substr(position.rfind(' ') + 1);
        // The position pondered on is the game plus one move.
        if (position.find(" " + game_.moves().back() + " " + last) != std::string::npos) return last;
        break;
      }
      usleep(50000);
    }
    return "";
  }
  size_t Count(const std::string& command) {
    const std::vector<std::string> sent = ToEngine();
    return (size_t)std::count(sent.begin(), sent.end(), command);
  }

  Cartella dir_;
  std::string adapter_, log_;
  std::unique_ptr<PipeProcess> gui_;
  Game game_;
  std::vector<std::string> seen_;
};

// A game the way xboard plays one: the engine opens on `go`, ponders on its
// expected reply (hit and miss), and moves at once on `?`; every move it
// plays is legal.
TEST_F(XboardSession, GameWithPonderingAndMoveNow) {
  gui_->Send("xboard");
  gui_->Send("protover 2");
  ASSERT_NE(gui_->WaitFor("feature done=1", PROMPT), "") << "the adapter did not start the engine";
  gui_->Send("new");
  gui_->Send("hard");  // pondering on
  gui_->Send("post");
  gui_->Send("level 0 0:10 0");
  Clocks(1000);
  gui_->Send("go");
  const std::string first = EngineMove();
  ASSERT_EQ(first.size(), 4u) << first;

  // Ponder hit: the reply the engine expects.
  const std::string expected = PonderedMove();
  ASSERT_NE(expected, "") << "no ponder search after the engine's move";
  Clocks(950);
  UserMove(expected);
  const std::string afterHit = EngineMove();
  ASSERT_GE(afterHit.size(), 4u) << afterHit;
  EXPECT_EQ(afterHit.rfind("illegal", 0), std::string::npos) << afterHit;
  EXPECT_GE(Count("ponderhit"), 1u);

  // Ponder miss: any other legal reply stops the ponder search.
  const std::string pondered = PonderedMove();
  ASSERT_NE(pondered, "");
  const size_t stopsBefore = Count("stop");
  std::string other;
  for (const std::string& m : game_.Legal())
    if (m != pondered) other = m;
  ASSERT_NE(other, "");
  Clocks(900);
  UserMove(other);
  const std::string afterMiss = EngineMove();
  ASSERT_GE(afterMiss.size(), 4u) << afterMiss;
  EXPECT_EQ(afterMiss.rfind("illegal", 0), std::string::npos) << afterMiss;
  EXPECT_GT(Count("stop"), stopsBefore);

  // Move now: with an hour on the clock the engine would think for a minute.
  ASSERT_NE(PonderedMove(), "");
  Clocks(360000);
  UserMove(game_.Legal().front());
  usleep(500000);
  const auto asked = std::chrono::steady_clock::now();
  gui_->Send("?");
  const std::string now = EngineMove(10);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  ASSERT_GE(now.size(), 4u) << now;
  EXPECT_EQ(now.rfind("illegal", 0), std::string::npos) << now;
  EXPECT_LT(took, 5.0);

  // A few more moves at the short clock, all legal. Each reply is another
  // than the one pondered on: the ponder search after the move-now still runs
  // on the hour's clock, and a hit would let it think for minutes.
  for (int i = 0; i < 3; i++) {
    const std::vector<std::string> legal = game_.Legal();
    if (legal.empty()) break;  // the engine has mated
    const std::string pondered = PonderedMove();
    std::string reply = legal[legal.size() / 2];
    if (reply == pondered) reply = legal[(legal.size() / 2 + 1) % legal.size()];
    if (reply == pondered) break;  // the only reply
    Clocks(800);
    UserMove(reply);
    const std::string m = EngineMove();
    ASSERT_GE(m.size(), 4u) << m;
    EXPECT_EQ(m.rfind("illegal", 0), std::string::npos) << m;
  }
  gui_->Send("quit");
  EXPECT_EQ(gui_->WaitExit(PROMPT), 0);
  for (const std::string& l : seen_) EXPECT_EQ(l.find("Illegal move"), std::string::npos) << l;
}

// Setting a directory option while the engine analyses: the adapter stops the
// search, passes the setoption on and shows what the engine says as analysis
// lines. None of them may hold a text that xboard takes, anywhere in a line,
// for an engine that failed to start.
TEST_F(XboardSession, DirectoryOptionsDuringAnalysisLeaveTheEngineRunning) {
  ASSERT_EQ(mkdir((dir_.path() + "/TarnoTotalBase").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir_.path() + "/TarnoTotalBase/3").c_str(), 0700), 0);
  gui_->Send("xboard");
  gui_->Send("protover 2");
  ASSERT_NE(gui_->WaitFor("feature done=1", PROMPT), "") << "the adapter did not start the engine";
  gui_->Send("new");
  gui_->Send("post");
  gui_->Send("analyze");
  std::vector<std::string> seen;
  for (const std::string& v : {dir_.path(), dir_.path() + "/TarnoTotalBase", std::string("/nonexistent/bases")})
    for (const char* option : {"TarnoTotalBaseDirectory", "TarnoTripleBaseDirectory"}) {
      gui_->Send(std::string("option ") + option + "=" + v);
      gui_->WaitFor("no such line", 0.3, &seen);
    }
  EXPECT_GE(Count("setoption name TarnoTotalBaseDirectory value /nonexistent/bases"), 1u);
  gui_->Send("exit");
  gui_->Send("quit");
  EXPECT_EQ(gui_->WaitExit(PROMPT), 0);
  for (const std::string& l : seen)
    for (const char* text : {"not found", "No such file", "unknown host", "No remote directory", "can't alloc",
                             "Permission denied"})
      EXPECT_EQ(l.find(text), std::string::npos) << l;
}

}  // namespace
