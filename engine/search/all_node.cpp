/*
 * Forwards to the shared null-window templates with NODE_ALL, keeping separate entries for nodes
 * in check and not in check.
 */
#include "search/all_node.h"

#include "search/null_window_node.h"

template <Color Us> int AllNode(typePOS* POSITION, int VALUE, int depth) {
  return NullWindowNode<Us, NODE_ALL>(POSITION, VALUE, depth, 0);
}
template <Color Us> int AllNodeCheck(typePOS* POSITION, int VALUE, int depth) {
  return NullWindowNodeCheck<Us, NODE_ALL>(POSITION, VALUE, depth, 0);
}

// The template bodies are visible only here, so other units link to these instances.
template int AllNode<WHITE>(typePOS*, int, int);
template int AllNode<BLACK>(typePOS*, int, int);
template int AllNodeCheck<WHITE>(typePOS*, int, int);
template int AllNodeCheck<BLACK>(typePOS*, int, int);
