// Exclusion search: the position searched without one move, under its own key.
#pragma once
#include "position.h"

template <Color Us> int Exclude(typePOS* POSITION, int VALUE, int depth, uint32 MOVE);
template <Color Us> int ExcludeCheck(typePOS* POSITION, int VALUE, int depth, uint32 MOVE);

inline int ExcludeWhite(typePOS* p, int v, int d, uint32 m) { return Exclude<WHITE>(p, v, d, m); }
inline int ExcludeBlack(typePOS* p, int v, int d, uint32 m) { return Exclude<BLACK>(p, v, d, m); }
inline int ExcludeWhiteCheck(typePOS* p, int v, int d, uint32 m) { return ExcludeCheck<WHITE>(p, v, d, m); }
inline int ExcludeBlackCheck(typePOS* p, int v, int d, uint32 m) { return ExcludeCheck<BLACK>(p, v, d, m); }
// The key under which an exclusion search of `MOVE` stores its results.
template <Color Us> uint64 ExclusionKey(uint64 HASH, uint32 MOVE);
