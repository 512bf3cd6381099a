#include "time/control.h"

#include <cstdlib>
#include <cstring>

#include "uci/input.h"
#include "uci/options.h"
#include "uci/report.h"
#include "search/search.h"
#include "board/set_position.h"
#include "uci/utility.h"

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
bool DEPTH_REACHED = false;

float time_factor = 1.0f;
bool INCREASED_DEPTH = false;
int moves_in_control = 0;
sint64 total_white_time = 0, total_black_time = 0;
int old_mtg = 0;

namespace {

// Largest clock, increment or move time taken, in milliseconds (about 31
// years), so that every product of the time managers stays in range.
constexpr sint64 MAX_MS = 1000000000000LL;
constexpr sint64 MAX_MOVES_TO_GO = 1 << 20;

// A side's budget for the time control; no clock stays no clock.
sint64 ControlBudget(sint64 t) {
  if (t == NO_TIME_LIMIT) return t;
  const sint64 share = t * 95 / 100;
  return share > t - 500000 ? share : t - 500000;
}

const char* const GO_WORDS[] = {"depth",     "movetime", "wtime",  "btime",      "winc",
                                "binc",      "movestogo", "infinite", "ponder", "searchmoves"};

bool IsGoKeyword(const char* w) {
  for (const char* k : GO_WORDS)
    if (!strcmp(w, k)) return true;
  return false;
}

sint64 Clamp(sint64 v, sint64 lo, sint64 hi) { return v < lo ? lo : v > hi ? hi : v; }

// a * b / c without overflow of the product (c > 0).
sint64 MulDiv(sint64 a, sint64 b, sint64 c) { return (sint64)((__int128)a * b / c); }

void SetSoftLimits(sint64 desired, sint64 easy, sint64 ordinary) {
  DESIRED_TIME = desired;
  EASY_TIME = easy;
  BATTLE_TIME = desired;
  ORDINARY_TIME = ordinary;
}

}  // namespace

void InitSearch(typePOS* POSITION, char* I) {
  DEPTH = 255;
  ABSOLUTE_TIME = DESIRED_TIME = NO_TIME_LIMIT;
  INCREMENT = 0;
  LAST_MESSAGE = 0;
  STOP = DO_INFINITE = DO_PONDER = NEW_PONDERHIT = DO_SEARCH_MOVES = false;
  DEPTH_REACHED = false;
  sint64 wtime = NO_TIME_LIMIT, btime = NO_TIME_LIMIT, winc = 0, binc = 0;
  sint64 movestogo = 0;
  int searchMoves = 0;

  // The words of the line, in a copy that the splitting may write into.
  static char line[INPUT_BUFFER_SIZE];
  static char* words[INPUT_BUFFER_SIZE / 2 + 1];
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
      if (value(n)) DEPTH = (int)Clamp(n, 1, 255);
    } else if (!strcmp(w, "movetime")) {
      if (value(n)) ABSOLUTE_TIME = Clamp(n, 1, MAX_MS) * 1000;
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
    } else if (!strcmp(w, "infinite")) {
      DO_INFINITE = true;
    } else if (!strcmp(w, "ponder")) {
      DO_PONDER = true;
    } else if (!strcmp(w, "searchmoves")) {
      DO_SEARCH_MOVES = true;
    } else if (DO_SEARCH_MOVES) {
      const uint32 m = ParseMoveText(POSITION, w);
      if (!m) SEND("info string searchmoves: %s is no move\n", w);
      else if (searchMoves < 255) SEARCH_MOVES[searchMoves++] = m;
    } else {
      ERROR_END("go string: %s", w);
    }
  }

  EASY_TIME = ORDINARY_TIME = BATTLE_TIME = NO_TIME_LIMIT;
  time_factor = 1.0f;
  INCREASED_DEPTH = false;
  const int mtg = (int)movestogo;
  sint64 TIME = POSITION->wtm ? wtime : btime;
  // A new time control starts with a new game, when more moves are to go
  // than before, and when the side has a clock but none was recorded.
  const sint64 recorded = POSITION->wtm ? total_white_time : total_black_time;
  if (NEW_GAME || mtg > old_mtg || (TIME != NO_TIME_LIMIT && recorded == NO_TIME_LIMIT)) {
    moves_in_control = mtg;
    total_white_time = ControlBudget(wtime);
    total_black_time = ControlBudget(btime);
  }
  if (TIME == NO_TIME_LIMIT) {
    ANALYSING = true;
  } else {
    ANALYSING = false;
    TIME -= BUFFER_TIME * 1000;
    if (TIME < 0) TIME = 0;
    INCREMENT = POSITION->wtm ? winc : binc;
    if (USE_ALTERNATIVE_TIME)
      TimeManagerAlternative(POSITION->wtm ? total_white_time : total_black_time, TIME, INCREMENT, mtg);
    else
      TimeManager(TIME, INCREMENT, mtg);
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
  SetSoftLimits(desired, desired / 4, 3 * desired / 4);
}

void TimeManagerAlternative(sint64 TOTAL_TIME, sint64 TIME, sint64 INCREMENT, int mtg) {
  const sint64 I = INCREMENT;
  // A budget of nothing (an empty clock at the start of the control) counts
  // as the smallest one, so that the ratios stay finite.
  const double total = TOTAL_TIME > 0 ? (double)TOTAL_TIME : 1.0;
  const sint64 E = TIME * 9 / 10 > TIME - 500000 ? TIME * 9 / 10 : TIME - 500000;
  sint64 desired, absolute;
  if (mtg > 0) {
    old_mtg = mtg;
    const double f = (double)E * moves_in_control / (total * mtg);
    time_factor = (float)f;
    if (f < 1) {
      desired = E / mtg + I;
    } else {
      const double d = f * f * (double)E / mtg + (double)I;
      desired = d < (double)E ? (sint64)d : E;
    }
    if (f < 1.2 && mtg > 2) {
      const sint64 share = (sint64)((double)E * f * (mtg + 2) / (mtg + 3));
      absolute = 6 * desired < share ? 6 * desired : share;
    } else {
      absolute = MulDiv(E, mtg + 1, mtg + 2);
    }
    if (absolute < 10000) absolute = 10000;
  } else {
    const sint64 D = E / 20;
    if (I >= D) {
      absolute = E / 2;
      desired = I + E / (UCI_PONDER ? 24 : 30);
    } else {
      const sint64 K = UCI_PONDER ? 44 : 50;
      desired = I + MulDiv(E, D, K * D - 20 * I);
      absolute = MulDiv(E, D, 5 * D - 3 * I);
    }
    // Far less left than the control gave: the hard limit shrinks.
    const double r = (double)(E + 20 * I) / total;
    if (6 * r < 1) absolute /= 2;
    else if (3 * r < 1) absolute = (sint64)((double)absolute * 3 * r);
    if (E < 500000) {
      absolute = 10000;
      desired = 5000;
    }
    if (I < 500000) {
      if (E >= 500000 && E <= 999999) {
        absolute = D;
        desired = E / 80;
      } else if (E >= 1000000 && E <= 1999999) {
        absolute = E / 10;
      }
    }
  }
  if (desired < 5000) desired = 5000;
  ABSOLUTE_TIME = absolute;
  SetSoftLimits(desired, desired / 4, 3 * (desired / 4));
}

namespace {

// The checks of both time usages; the alternative one may once let the search
// go on when a soft limit is reached while the clock is ahead of the control.
void Check(typePOS* POSITION, int d, bool alternative) {
  const sint64 x = (sint64)(GetClock() - START_CLOCK);
  if (d == DEPTH) {
    DEPTH_REACHED = true;
    HaltSearch(0);
  }
  if (x - LAST_MESSAGE > 1000000) Info(x);
  // Pondering and infinite searches have no clock; shallow iterations always
  // finish their next one.
  if (!DO_PONDER && !DO_INFINITE && !(d >= 1 && d <= 7)) {
    if (x > ABSOLUTE_TIME) HaltSearch(0);
    // The node-count calls only watch the hard limit, except right after a
    // ponder hit.
    if (d != 0 || NEW_PONDERHIT) {
      NEW_PONDERHIT = false;
      if ((!BAD_MOVE && x >= BATTLE_TIME) || (EASY_MOVE && x >= EASY_TIME) ||
          (!BATTLE_MOVE && !BAD_MOVE && x >= ORDINARY_TIME)) {
        if (alternative && !INCREASED_DEPTH && time_factor > 1.05f) INCREASED_DEPTH = true;
        else HaltSearch(0);
      }
    }
  }
  while (POLL_INPUT && TryInput()) Input(POSITION);
}

}  // namespace

void CheckDone(typePOS* POSITION, int d) {
  if (!JUMP_IS_SET) return;
  Check(POSITION, d, USE_ALTERNATIVE_TIME);
}

void CheckDoneAlternative(typePOS* POSITION, int d) {
  if (!JUMP_IS_SET) return;
  Check(POSITION, d, true);
}

void HaltSearch(int) {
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
