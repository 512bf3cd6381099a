/*
 * Orders the root moves in place, shifting smaller entries back until a zero move ends the list.
 */
#include "search/root_list.h"

namespace {

template <class Less> void InsertionSort(typeRootMoveList* list, Less less) {
  for (int i = 1; list[i].move; i++) {
    const typeRootMoveList x = list[i];
    int j = i;
    while (j > 0 && less(list[j - 1].move, x.move)) {
      list[j] = list[j - 1];
      j--;
    }
    list[j] = x;
  }
}

}  // namespace

void SortRootList(typeRootMoveList* list) {
  InsertionSort(list, [](uint32 a, uint32 b) { return a < b; });
}

void SortRootListByScore(typeRootMoveList* list) {
  // Low halves are ignored, so equal scores keep their earlier order.
  InsertionSort(list, [](uint32 a, uint32 b) { return (a >> 16) < (b >> 16); });
}
