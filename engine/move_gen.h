// Move generators and capture ordering values.
#pragma once
#include "position.h"

void InitCaptureValues();
