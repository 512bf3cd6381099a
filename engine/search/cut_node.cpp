/*
 * Forwards to the same null-window templates as the all nodes, but with NODE_CUT, for nodes
 * expected to fail high.
 */
#include "search/cut_node.h"

#include "search/null_window_node.h"

template <Color Us> int CutNode(typePOS* POSITION, int VALUE, int depth) {
  return NullWindowNode<Us, NODE_CUT>(POSITION, VALUE, depth, 0);
}
template <Color Us> int CutNodeCheck(typePOS* POSITION, int VALUE, int depth) {
  return NullWindowNodeCheck<Us, NODE_CUT>(POSITION, VALUE, depth, 0);
}

// Callers elsewhere link to these instances, as the bodies are local to this unit.
template int CutNode<WHITE>(typePOS*, int, int);
template int CutNode<BLACK>(typePOS*, int, int);
template int CutNodeCheck<WHITE>(typePOS*, int, int);
template int CutNodeCheck<BLACK>(typePOS*, int, int);
