#include "time/time_manager.h"

namespace {

// a * b / c without overflow of the product (c > 0).
sint64 MulDiv(sint64 a, sint64 b, sint64 c) { return (sint64)((__int128)a * b / c); }

void SetSoftLimits(typeTimePlan& plan, sint64 desired, sint64 easy, sint64 ordinary) {
  plan.desired = desired;
  plan.easy = easy;
  plan.battle = desired;
  plan.ordinary = ordinary;
}

// The hard limit never reaches into the reserve that the report and the
// bestmove need after it: half the clock, at most CLOCK_RESERVE.
sint64 WithinClock(sint64 absolute, sint64 TIME) {
  const sint64 reserve = TIME / 2 < CLOCK_RESERVE ? TIME / 2 : CLOCK_RESERVE;
  return absolute < TIME - reserve ? absolute : TIME - reserve;
}

bool IsShortClock(sint64 TIME, sint64 INCREMENT, int mtg) { return mtg <= 0 && INCREMENT <= 0 && TIME < 1000000; }

// Sudden death without increment on a clock under a second: every move costs
// something on top of its search and nothing comes back, so the hard limit
// shrinks with the square of the clock less its fixed reserve (a quarter at
// one second), down to a 64th of it, below the managers' smallest limits
// where need be; with no more than the reserve left the first move found is
// played.
sint64 ShortClock(sint64 absolute, sint64 TIME, sint64 INCREMENT, int mtg) {
  if (!IsShortClock(TIME, INCREMENT, mtg)) return absolute;
  const sint64 left = TIME > SHORT_CLOCK_RESERVE ? TIME - SHORT_CLOCK_RESERVE : 0;
  const sint64 square = left * left / 4000000, share = left / 64;
  const sint64 cap = square > share ? square : share;
  return absolute < cap ? absolute : cap;
}

}  // namespace

void TimeManager(typeTimePlan& plan, sint64 TIME, sint64 INCREMENT, int mtg) {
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
  plan.short_clock = IsShortClock(TIME, INCREMENT, mtg);
  plan.absolute = WithinClock(ShortClock(absolute, TIME, INCREMENT, mtg), TIME);
  if (desired > plan.absolute) desired = plan.absolute;
  SetSoftLimits(plan, desired, desired / 4, 3 * desired / 4);
}

void TimeManagerAlternative(typeTimePlan& plan, typeTimeControl& control, sint64 TOTAL_TIME, sint64 TIME,
                            sint64 INCREMENT, int mtg, bool ponder) {
  const sint64 I = INCREMENT;
  // A budget of nothing (an empty clock at the start of the control) counts
  // as the smallest one, so that the ratios stay finite.
  const double total = TOTAL_TIME > 0 ? (double)TOTAL_TIME : 1.0;
  const sint64 E = TIME * 9 / 10 > TIME - 500000 ? TIME * 9 / 10 : TIME - 500000;
  sint64 desired, absolute;
  if (mtg > 0) {
    control.old_mtg = mtg;
    const double f = (double)E * control.moves / (total * mtg);
    plan.factor = (float)f;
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
      desired = I + E / (ponder ? 24 : 30);
    } else {
      const sint64 K = ponder ? 44 : 50;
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
  plan.short_clock = IsShortClock(TIME, INCREMENT, mtg);
  plan.absolute = WithinClock(ShortClock(absolute, TIME, INCREMENT, mtg), TIME);
  if (desired > plan.absolute) desired = plan.absolute;
  SetSoftLimits(plan, desired, desired / 4, 3 * (desired / 4));
}
