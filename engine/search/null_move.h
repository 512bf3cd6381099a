// Null move of the cut, all and exclusion nodes. Included by the node
// searches; the node kind selects the child search and the verification.
#pragma once
#include "search/all_node.h"
#include "search/cut_node.h"
#include "search/exclude_node.h"
#include "search/low_depth.h"
#include "search/node_steps.h"
#include "base/settings.h"
#include "search/qsearch.h"

enum NodeKind { NODE_CUT, NODE_ALL, NODE_EXCLUDE };

// Null-window child search at depth d for a node of kind K (the move or the
// null move has been made; Them is to move). Children of cut nodes are all
// nodes and the other way round; below an exclusion node they are cut nodes.
template <Color Us, NodeKind K> inline int ChildSearch(typePOS* P, int VALUE, int d) {
  constexpr Color Them = Side<Us>::them;
  if (d < 2) return -Qsearch<Them>(P, 1 - VALUE, 0);
  if (d < 8) return -LowDepth<Them>(P, 1 - VALUE, d);
  if constexpr (K == NODE_CUT) return -AllNode<Them>(P, 1 - VALUE, d);
  else return -CutNode<Them>(P, 1 - VALUE, d);
}
template <Color Us, NodeKind K> inline int CheckChildSearch(typePOS* P, int VALUE, int d) {
  constexpr Color Them = Side<Us>::them;
  if (d < 8) return -LowDepthCheck<Them>(P, 1 - VALUE, d);
  if constexpr (K == NODE_CUT) return -AllNodeCheck<Them>(P, 1 - VALUE, d);
  else return -CutNodeCheck<Them>(P, 1 - VALUE, d);
}

// Tries the null move. True when the node is decided; `v` is then its value
// (0 after a stop). `key` is the node's store key, `MOVE` the excluded move.
template <Color Us, NodeKind K>
inline bool NullMove(typePOS* P, int VALUE, int depth, uint32 trans, uint64 key, uint32 MOVE, int& v) {
  typeDYNAMIC* D = P->DYN;
  if (!(VALUE <= D->Value && HasPiece<Us>(D))) return false;
  const int margin = D->Value - VALUE < 96 ? D->Value - VALUE : 96;
  const int nd = depth - 8 - (margin >> 5);
  MakeNull(P);
  v = ChildSearch<Us, K>(P, VALUE, nd);
  UndoNull(P);
  if (Stopped(P)) return v = 0, true;
  if (SETTINGS.verify_null && v >= VALUE) {
    const int vd = nd - 2;
    const uint8 flags = D->flags;
    if constexpr (K == NODE_EXCLUDE) {
      if (vd >= 8) {
        D->flags &= ~3;
        v = Exclude<Us>(P, VALUE, vd, MOVE);
        D->flags = flags;
      }
    } else {
      D->flags &= ~3;
      if (vd < 2) v = Qsearch<Us>(P, VALUE, 0);
      else if (vd < 8) v = LowDepth<Us>(P, VALUE, vd);
      else if (K == NODE_CUT) v = CutNode<Us>(P, VALUE, vd);
      else v = AllNode<Us>(P, VALUE, vd);
      D->flags = flags;
    }
    if (Stopped(P)) return v = 0, true;
  }
  if (v < VALUE) return false;
  if (!trans) {
    if constexpr (K == NODE_ALL) HashLowerALL(P, 0, depth, v);
    else HashLower(key, 0, depth, v);
  }
  return true;
}
