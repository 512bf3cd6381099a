#include "search/exclude_node.h"

#include "search/null_window_node.h"
#include "zobrist_keys.h"

// The position's key with a White king on the origin and a Black king on the
// destination of the excluded move (the rows swapped for Black), so that the
// results never mix with those of the full position.
template <Color Us> uint64 ExclusionKey(uint64 HASH, uint32 MOVE) {
  using S = Side<Us>;
  return HASH ^ ZOBRIST[S::K][FROM(MOVE)] ^ ZOBRIST[Side<S::them>::K][TO(MOVE)];
}

template <Color Us> int Exclude(typePOS* POSITION, int VALUE, int depth, uint32 MOVE) {
  return NullWindowNode<Us, NODE_EXCLUDE>(POSITION, VALUE, depth, MOVE & 0x7fff);
}
template <Color Us> int ExcludeCheck(typePOS* POSITION, int VALUE, int depth, uint32 MOVE) {
  return NullWindowNodeCheck<Us, NODE_EXCLUDE>(POSITION, VALUE, depth, MOVE & 0x7fff);
}

template uint64 ExclusionKey<WHITE>(uint64, uint32);
template uint64 ExclusionKey<BLACK>(uint64, uint32);
template int Exclude<WHITE>(typePOS*, int, int, uint32);
template int Exclude<BLACK>(typePOS*, int, int, uint32);
template int ExcludeCheck<WHITE>(typePOS*, int, int, uint32);
template int ExcludeCheck<BLACK>(typePOS*, int, int, uint32);
