// Pawn structure and king shelter.
#pragma once

void InitPawns();
