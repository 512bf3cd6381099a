// Validation of moves that were not generated in the current position (the
// hash move and the killers) before they are made.
#pragma once
#include "position.h"

// True when `move` is playable for the side as the generators would have
// produced it; whether it leaves the own king in check is not tested. Reads the
// attack maps of the current ply record.
template <Color Us> bool OkT(const typePOS* POSITION, uint32 move);

extern template bool OkT<WHITE>(const typePOS*, uint32);
extern template bool OkT<BLACK>(const typePOS*, uint32);

inline bool WhiteOK(const typePOS* p, uint32 move) { return OkT<WHITE>(p, move); }
inline bool BlackOK(const typePOS* p, uint32 move) { return OkT<BLACK>(p, move); }
