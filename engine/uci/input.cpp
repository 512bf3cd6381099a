#include "uci/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <string>
#include <string_view>

#include "base/line_queue.h"
#include "base/words.h"
#include "eval/evaluation.h"
#include "eval/material_value.h"
#include "search/search_control.h"
#include "smp/SMP.h"
#include "uci/search_driver.h"
#include "base/settings.h"
#include "uci/go_command.h"
#include "search/stop_check.h"
#include "time/time_manager.h"
#include "base/output.h"
#include "hash/pawn_hash.h"
#include "uci/options.h"
#include "uci/perft.h"
#include "board/set_position.h"
#include "tablebase/Tarno_glue.h"
#include "hash/Zobrist.h"
#include "version.h"

typePOS ROOT_POSIZIONE0;

static const char ENGINE_NAME[] = "Velbrin-Beta";

// End of input: an idle engine ends as on `quit` (Input is false). A
// finished infinite or ponder search waiting for `stop` stops as on `stop`
// and prints its bestmove; the next take finds the end again. (A running
// search meets the end in its stop check, which stops it likewise.)
bool Input(typePOS* POSITION) {
  LineQueue::Line line = CommandInput().Take();
  if (line.end) {
    if (!CONTROL.waiting) return false;
    CONTROL.go.infinite = CONTROL.go.ponder = false;
    CONTROL.stop = true;
    return true;
  }
  if (line.overlong) {
    SEND("info string input line longer than %zu characters ignored\n", LineQueue::MAX_LINE);
    return true;
  }
  ParseInput(POSITION, line.text.data());
  return true;
}

void SendUciInfo() {
  SEND("id name %s verzione %s\n", ENGINE_NAME, VELBRIN_VERSION);
  SEND("id author ");
  SEND("the Velbrin ");
  SEND("development ");
  SEND("team\n");
  SEND("id copyright the Velbrin development team, 2026\n");
  SEND("id dedication to everyone who still plays the long endgames out\n");
  SendOptionList();
  SEND("uciok\n");
}

namespace {

// A `go` that arrives while a finished search waits for `stop` ends that wait
// (its bestmove goes out first) and runs after it.
void RunGo(typePOS* POSITION, const std::string& I) {
  if (CONTROL.waiting) {
    CONTROL.deferred_go = I;
    CONTROL.go_deferred = true;
    CONTROL.waiting = false;
    return;
  }
  static char line[INPUT_BUFFER_SIZE];
  snprintf(line, sizeof line, "%s", I.c_str());
  for (;;) {
    InitSearch(POSITION, line);
    if (BOARD_IS_OK) Search(POSITION);
    if (!CONTROL.go_deferred) return;
    CONTROL.go_deferred = false;
    snprintf(line, sizeof line, "%s", CONTROL.deferred_go.c_str());
  }
}

}  // namespace

// Commands are whole words; the search's own stop check answers the few that
// act while a search runs, so every command here finds the engine idle (or a
// finished search waiting for `stop`).
void ParseInput(typePOS* POSITION, char* I) {
  const Words w(I);
  if (w.empty()) return;
  const std::string_view c = w[0];
  // The commands of one word take nothing after it.
  static constexpr std::string_view ONE_WORD[] = {"quit", "stop", "isready", "ponderhit", "ucinewgame", "uci", "eval"};
  if (w.size() > 1)
    for (std::string_view one : ONE_WORD)
      if (c == one) {
        SEND("info string ignored: %.*s takes no arguments\n", (int)c.size(), c.data());
        return;
      }
  if (c == "quit") exit(0);
  if (c == "stop") {
    CONTROL.stop = true;
    return;
  }
  if (c == "isready") {
    SEND("readyok\n");
    return;
  }
  if (c == "ponderhit") {
    ponderhit();
    return;
  }
  if (c == "ucinewgame") {
    CONTROL.stop = true;
    NewGame(POSITION, true);
    return;
  }
  if (c == "go") {
    if (w[1] == "perft") GoPerft(POSITION, w.Joined(2).c_str());
    else RunGo(POSITION, w.Joined(0));
    return;
  }
  if (c == "position") {
    std::string text = w.Joined(1);
    InitPosition(POSITION, text.data());
    return;
  }
  if (c == "setoption") {
    if (w[1] == "name") {
      std::string text(w.From(2));
      SetOption(POSITION, text.data());
    }
    return;
  }
  if (c == "uci") {
    SendUciInfo();
    return;
  }
  if (c == "eval") {
    EvalReport(POSITION);
    return;
  }
  if (c == "debug" || c == "register") return;
  SEND("info string unknown command %.*s\n", (int)c.size(), c.data());
}
