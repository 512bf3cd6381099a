// Settings of the search, set through setoption between searches and only
// read while a search runs.
#pragma once

extern bool ALLOW_INSTANT_MOVE;
extern bool UCI_PONDER;
extern bool VERIFY_NULL;
extern bool ALWAYS_ANALYZE;
extern bool SEND_CURR_MOVE;
extern int MULTI_PV;
extern int MULTI_CENTI_PAWN_PV;
