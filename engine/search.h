// The search driver.
#pragma once
#include "position.h"

extern int PREVIOUS_DEPTH;
extern bool PREVIOUS_FAST;

void Search(typePOS* POSITION);
