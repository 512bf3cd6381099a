// Search limits, time allocation, stop requests and the periodic checks of a
// running search.
#pragma once
#include "position.h"

// Thrown by HaltSearch while a search is running; Search catches it, unwinds
// the board and reports. It carries nothing: the reason is in STOP.
struct SearchHalted {};

extern volatile bool STOP;
extern volatile bool JUMP_IS_SET;
extern uint64 NODE_CHECK;

constexpr sint64 NO_TIME_LIMIT = 0x07ffffffffffffffLL;

// Limits of the current search.
extern int DEPTH;
extern sint64 ABSOLUTE_TIME, DESIRED_TIME, EASY_TIME, ORDINARY_TIME, BATTLE_TIME, INCREMENT;
extern sint64 LAST_MESSAGE;
extern bool NEW_PONDERHIT;
extern bool DO_INFINITE, DO_PONDER, PONDER_HIT, DO_SEARCH_MOVES;
extern uint32 SEARCH_MOVES[256];
// The search was halted because it completed the iteration of the depth limit.
extern bool DEPTH_REACHED;

// State of the alternative time manager: the ratio of the time left to the
// share of the time control, and its one-off extension of the search.
extern float time_factor;
extern bool INCREASED_DEPTH;
// The current time control as the first `go` of it saw it; it survives
// between `go` commands.
extern int moves_in_control;
extern sint64 total_white_time, total_black_time;
extern int old_mtg;

// The stop checks read pending input lines (off while the bench runs).
extern bool POLL_INPUT;

// Reads the limits of a `go` command.
void InitSearch(typePOS* POSITION, char* I);
void TimeManager(sint64 TIME, sint64 INCREMENT, int mtg);
void TimeManagerAlternative(sint64 TOTAL_TIME, sint64 TIME, sint64 INCREMENT, int mtg);
// Runs after every root iteration (d plies) and every 4096 nodes of thread 0
// (d = 0); with the alternative time usage it hands over to
// CheckDoneAlternative.
void CheckDone(typePOS* POSITION, int d);
void CheckDoneAlternative(typePOS* POSITION, int d);
// Sets STOP and, during a search, abandons it (throws SearchHalted).
void HaltSearch(int tr);
void ponderhit();
