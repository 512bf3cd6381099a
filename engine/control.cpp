#include "control.h"

#include <cstdlib>
#include <cstring>

#include "input.h"
#include "options.h"
#include "report.h"
#include "search.h"
#include "set_position.h"
#include "utility.h"

volatile bool STOP = false;
volatile bool JUMP_IS_SET = false;
uint64 NODE_CHECK = 0;
bool POLL_INPUT = true;

int DEPTH = 255;
sint64 ABSOLUTE_TIME = NO_TIME_LIMIT, DESIRED_TIME = NO_TIME_LIMIT;
sint64 EASY_TIME = NO_TIME_LIMIT, ORDINARY_TIME = NO_TIME_LIMIT, BATTLE_TIME = NO_TIME_LIMIT;
sint64 INCREMENT = 0;
sint64 LAST_MESSAGE = 0;
bool NEW_PONDERHIT = false;
bool DO_INFINITE = false, DO_PONDER = false, PONDER_HIT = false, DO_SEARCH_MOVES = false;
uint32 SEARCH_MOVES[256];

namespace {

// Bookkeeping of the current time control; it survives between `go` commands.
int moves_in_control = 0;
sint64 total_white_time = 0, total_black_time = 0;
int old_mtg = 0;

// A side's budget for the time control; no clock stays no clock.
sint64 ControlBudget(sint64 t) {
  if (t == NO_TIME_LIMIT) return t;
  const sint64 share = t * 95 / 100;
  return share > t - 500000 ? share : t - 500000;
}

sint64 Number(const char* w) { return w ? strtoll(w, nullptr, 10) : 0; }

bool IsGoKeyword(const char* w) {
  static const char* const words[] = {"depth", "movetime", "wtime", "btime", "winc", "binc",
                                      "movestogo", "infinite", "ponder", "searchmoves"};
  for (const char* k : words)
    if (!strcmp(w, k)) return true;
  return false;
}

}  // namespace

void InitSearch(typePOS* POSITION, char* I) {
  DEPTH = 255;
  ABSOLUTE_TIME = DESIRED_TIME = NO_TIME_LIMIT;
  INCREMENT = 0;
  LAST_MESSAGE = 0;
  STOP = DO_INFINITE = DO_PONDER = NEW_PONDERHIT = DO_SEARCH_MOVES = false;
  sint64 wtime = NO_TIME_LIMIT, btime = NO_TIME_LIMIT, winc = 0, binc = 0;
  int movestogo = 0, searchMoves = 0;

  static char line[INPUT_BUFFER_SIZE];
  strncpy(line, I, sizeof line - 1);
  line[sizeof line - 1] = 0;
  char* save = nullptr;
  strtok_r(line, " ", &save);  // "go"
  for (char* w = strtok_r(nullptr, " ", &save); w; w = strtok_r(nullptr, " ", &save)) {
    auto value = [&] { return Number(strtok_r(nullptr, " ", &save)); };
    if (!strcmp(w, "depth")) {
      sint64 n = value();
      DEPTH = (int)(n < 1 ? 1 : n > 255 ? 255 : n);
    } else if (!strcmp(w, "movetime")) {
      sint64 n = value();
      ABSOLUTE_TIME = (n < 2 ? 1 : n) * 1000;
    } else if (!strcmp(w, "wtime")) {
      wtime = value() * 1000;
    } else if (!strcmp(w, "btime")) {
      btime = value() * 1000;
    } else if (!strcmp(w, "winc")) {
      winc = value() * 1000;
    } else if (!strcmp(w, "binc")) {
      binc = value() * 1000;
    } else if (!strcmp(w, "movestogo")) {
      movestogo = (int)value();
    } else if (!strcmp(w, "infinite")) {
      DO_INFINITE = true;
    } else if (!strcmp(w, "ponder")) {
      DO_PONDER = true;
    } else if (!strcmp(w, "searchmoves")) {
      DO_SEARCH_MOVES = true;
    } else if (DO_SEARCH_MOVES && !IsGoKeyword(w)) {
      uint32 m = ParseMoveText(POSITION, w);
      if (m && searchMoves < 255) SEARCH_MOVES[searchMoves++] = m;
    } else {
      ERROR_END("go string: %s", w);
    }
  }

  EASY_TIME = ORDINARY_TIME = BATTLE_TIME = NO_TIME_LIMIT;
  if (NEW_GAME || movestogo > old_mtg) {
    moves_in_control = movestogo;
    total_white_time = ControlBudget(wtime);
    total_black_time = ControlBudget(btime);
  }
  sint64 TIME = POSITION->wtm ? wtime : btime;
  if (TIME == NO_TIME_LIMIT) {
    ANALYSING = true;
  } else {
    ANALYSING = false;
    TIME -= BUFFER_TIME * 1000;
    if (TIME < 0) TIME = 0;
    INCREMENT = POSITION->wtm ? winc : binc;
    // The alternative manager is not built yet; both settings use the default one.
    TimeManager(TIME, INCREMENT, movestogo);
  }
  if (DO_SEARCH_MOVES) SEARCH_MOVES[searchMoves] = 0;
}

void TimeManager(sint64 TIME, sint64 INCREMENT, int mtg) {
  sint64 desired, absolute;
  if (mtg > 0) {
    if (mtg > 25) mtg = 25;
    desired = TIME / mtg + INCREMENT;
    const sint64 reserve = TIME > 9999999 ? 1000000 : TIME / 10;
    absolute = mtg == 1 ? TIME - reserve : TIME * mtg / (4 * mtg - 3) - reserve;
    if (absolute < 1000) absolute = 1000;
  } else {
    absolute = TIME / 4 - 10000;
    if (absolute < 1000) absolute = 1000;
    desired = absolute / 11 + INCREMENT;
  }
  if (desired > absolute) desired = absolute;
  if (desired < 1000) desired = 1000;
  ABSOLUTE_TIME = absolute;
  DESIRED_TIME = desired;
  EASY_TIME = desired / 4;
  BATTLE_TIME = desired;
  ORDINARY_TIME = 3 * desired / 4;
}

void CheckDone(typePOS* POSITION, int d) {
  if (!JUMP_IS_SET) return;
  const sint64 x = (sint64)(GetClock() - START_CLOCK);
  if (d == DEPTH) HaltSearch(0);
  if (x - LAST_MESSAGE > 1000000) Info(x);
  if (!DO_PONDER && !DO_INFINITE && !(d >= 1 && d <= 7)) {
    if (x > ABSOLUTE_TIME) HaltSearch(0);
    if (d != 0 || NEW_PONDERHIT) {
      NEW_PONDERHIT = false;
      if ((!BAD_MOVE && x >= BATTLE_TIME) || (EASY_MOVE && x >= EASY_TIME) ||
          (!BATTLE_MOVE && !BAD_MOVE && x >= ORDINARY_TIME))
        HaltSearch(0);
    }
  }
  while (POLL_INPUT && TryInput()) Input(POSITION);
}

void HaltSearch(int tr) {
  STOP = true;
  if (JUMP_IS_SET) throw SearchHalted{};
}

void ponderhit() {
  if (!DO_PONDER) return;
  PONDER_HIT = true;
  DO_PONDER = false;
  NEW_PONDERHIT = true;
  ABSOLUTE_TIME += (sint64)(GetClock() - START_CLOCK);
}
