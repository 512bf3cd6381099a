#include "search/root_state.h"

uint32 ROOT_BEST_MOVE = 0;
int ROOT_SCORE = 0, ROOT_DEPTH = 0, ROOT_PREVIOUS = -30000;
int PREVIOUS_DEPTH = 1000;
bool PREVIOUS_FAST = false;
bool EASY_MOVE = false, BAD_MOVE = false, BATTLE_MOVE = false;
uint64 START_CLOCK = 0, INIT_CLOCK = 0;
bool ANALYSING = false;
typeRootMoveList ROOT_MOVE_LIST[256];
typeRootKeep ROOT_KEEP = {};
