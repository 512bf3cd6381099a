// Checks a game move of a `position` command before it is played.
#pragma once
#include "position.h"

// True when `move` (as read from UCI text) is a legal move of the side to move.
bool GameMoveIsLegal(typePOS* POSITION, uint32 move);
