// Attack maps: squares attacked by each side, checking pieces and x-ray blockers.
#pragma once
#include "position.h"

void Mobility(typePOS* POSITION);
