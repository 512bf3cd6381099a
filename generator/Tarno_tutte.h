// Every base of a size: the list of names in an order in which each base comes
// after every base it depends on.
#pragma once
#include <string>
#include <vector>

// Canonical short names of every base of up to `uomini` men (the kings
// included; the bare kings first as the empty name), one name per pair of a
// base and its colour swap. By number of men, then by number of pawns: a
// capture leads to fewer men and a promotion to fewer pawns, so every
// dependency stands before the bases that need it.
std::vector<std::string> tutte_le_basi(int uomini);
