#include "uci/go_command.h"

#include <cstdlib>
#include <cstring>

#include "base/line_queue.h"
#include "board/set_position.h"
#include "search/search_control.h"
#include "search/stop_check.h"
#include "base/settings.h"
#include "time/time_manager.h"
#include "base/output.h"

namespace {

// Largest clock, increment or move time taken, in milliseconds (about 31
// years), so that every product of the time managers stays in range.
constexpr sint64 MAX_MS = 1000000000000LL;
constexpr sint64 MAX_MOVES_TO_GO = 1 << 20;
constexpr sint64 MAX_NODES = 1000000000000000LL;

// A side's budget for the time control; no clock stays no clock.
sint64 ControlBudget(sint64 t) {
  if (t == NO_TIME_LIMIT) return t;
  const sint64 share = t * 95 / 100;
  return share > t - 500000 ? share : t - 500000;
}

const char* const GO_WORDS[] = {"depth",     "movetime", "wtime",  "btime",  "winc",        "binc",
                                "movestogo", "infinite", "ponder", "nodes", "mate", "searchmoves"};

bool IsGoKeyword(const char* w) {
  for (const char* k : GO_WORDS)
    if (!strcmp(w, k)) return true;
  return false;
}

sint64 Clamp(sint64 v, sint64 lo, sint64 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void InitSearch(typePOS* POSITION, char* I) {
  // The limits and the time plan are this search's own; the time control
  // carries over.
  CONTROL.go = typeGoLimits{};
  CONTROL.time = typeTimePlan{};
  CONTROL.last_message = 0;
  CONTROL.stop = CONTROL.new_ponderhit = CONTROL.limit_reached = false;
  sint64 wtime = NO_TIME_LIMIT, btime = NO_TIME_LIMIT, winc = 0, binc = 0;
  sint64 movestogo = 0;
  int searchMoves = 0;

  // The words of the line, in a copy that the splitting may write into.
  static char line[LineQueue::MAX_LINE + 1];
  static char* words[LineQueue::MAX_LINE / 2 + 2];
  strncpy(line, I, sizeof line - 1);
  line[sizeof line - 1] = 0;
  int nWords = 0;
  char* save = nullptr;
  for (char* w = strtok_r(line, " ", &save); w; w = strtok_r(nullptr, " ", &save)) words[nWords++] = w;

  for (int i = 1; i < nWords; i++) {  // words[0] is "go"
    const char* w = words[i];
    // The number after a keyword; a keyword without one is refused and the
    // search runs with the other limits. Text that is no number reads as 0.
    auto value = [&](sint64& n) {
      if (i + 1 >= nWords || IsGoKeyword(words[i + 1])) {
        SEND("info string go %s without a value ignored\n", w);
        return false;
      }
      n = strtoll(words[++i], nullptr, 10);
      return true;
    };
    sint64 n;
    if (!strcmp(w, "depth")) {
      if (value(n)) CONTROL.go.depth = (int)Clamp(n, 1, 255);
    } else if (!strcmp(w, "movetime")) {
      if (value(n)) CONTROL.time.absolute = Clamp(n, 1, MAX_MS) * 1000;
    } else if (!strcmp(w, "wtime")) {
      if (value(n)) wtime = Clamp(n, 0, MAX_MS) * 1000;
    } else if (!strcmp(w, "btime")) {
      if (value(n)) btime = Clamp(n, 0, MAX_MS) * 1000;
    } else if (!strcmp(w, "winc")) {
      if (value(n)) winc = Clamp(n, 0, MAX_MS) * 1000;
    } else if (!strcmp(w, "binc")) {
      if (value(n)) binc = Clamp(n, 0, MAX_MS) * 1000;
    } else if (!strcmp(w, "movestogo")) {
      if (value(n)) movestogo = Clamp(n, 0, MAX_MOVES_TO_GO);
    } else if (!strcmp(w, "nodes")) {
      if (value(n)) CONTROL.go.nodes = Clamp(n, 1, MAX_NODES);
    } else if (!strcmp(w, "mate")) {
      if (value(n)) CONTROL.go.mate = (int)Clamp(n, 1, 255);
    } else if (!strcmp(w, "infinite")) {
      CONTROL.go.infinite = true;
    } else if (!strcmp(w, "ponder")) {
      CONTROL.go.ponder = true;
    } else if (!strcmp(w, "searchmoves")) {
      CONTROL.go.search_moves_word = true;
    } else if (CONTROL.go.search_moves_word) {
      const uint32 m = ParseMoveText(POSITION, w);
      if (!m) SEND("info string searchmoves: %s is no move\n", w);
      else if (searchMoves < 255) CONTROL.go.search_moves[searchMoves++] = m;
    } else {
      ERROR_END("go string: %s", w);
    }
  }

  const int mtg = (int)movestogo;
  sint64 TIME = POSITION->wtm ? wtime : btime;
  // A new time control starts with a new game, when more moves are to go
  // than before, and when the side has a clock but none was recorded.
  const sint64 recorded = POSITION->wtm ? CONTROL.time_control.white_total : CONTROL.time_control.black_total;
  if (NEW_GAME || mtg > CONTROL.time_control.old_mtg || (TIME != NO_TIME_LIMIT && recorded == NO_TIME_LIMIT)) {
    CONTROL.time_control.moves = mtg;
    CONTROL.time_control.white_total = ControlBudget(wtime);
    CONTROL.time_control.black_total = ControlBudget(btime);
  }
  if (TIME == NO_TIME_LIMIT) {
    CONTROL.root.analysing = true;
  } else {
    CONTROL.root.analysing = false;
    TIME -= SETTINGS.buffer_time * 1000;
    if (TIME < 0) TIME = 0;
    CONTROL.time.increment = POSITION->wtm ? winc : binc;
    typeTimeControl& control = CONTROL.time_control;
    if (SETTINGS.alternative_time)
      TimeManagerAlternative(CONTROL.time, control, POSITION->wtm ? control.white_total : control.black_total, TIME,
                             CONTROL.time.increment, mtg, SETTINGS.ponder);
    else
      TimeManager(CONTROL.time, TIME, CONTROL.time.increment, mtg);
  }
  if (CONTROL.go.search_moves_word) CONTROL.go.search_moves[searchMoves] = 0;
  SetCheckInterval(CONTROL.time.absolute);
}
