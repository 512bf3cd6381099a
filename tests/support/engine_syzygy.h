// Helpers of the tests that use the Syzygy test tables: where they are, and
// the probing library's WDL of a position as the reference.
#pragma once
#include <string>

#include "position.h"

// The folder of the test tables (the build's VELBRIN_SYZYGY_DIR).
std::string SyzygyDir();
// True when the folder holds the tables; else the test should skip.
bool HaveSyzygy();
// Loads the tables into the library of this test process (once).
bool LibraryLoaded();
// The library's WDL of P (TB_LOSS .. TB_WIN for the side to move, counter
// taken as 0), or -1 when it does not answer.
int LibraryWdl(const typePOS* P);
