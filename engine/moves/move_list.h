// Steps on a zero-terminated move list: sort, selection and removal.
#pragma once
#include "moves/move_gen.h"

// Insertion sort of a zero-terminated list, descending by the whole word,
// stable for equal words.
inline void SortDescending(typeMoveList* first, typeMoveList* end) {
  for (typeMoveList* p = first + 1; p < end; p++) {
    const uint32 m = p->move;
    typeMoveList* q = p;
    while (q > first && q[-1].move < m) {
      *q = q[-1];
      q--;
    }
    q->move = m;
  }
}

// Selection step: hands out the largest remaining entry, or 0 at the end.
inline uint32 SelectNext(typeMoveList* list, uint32& index) {
  typeMoveList* cur = list + index;
  if (!cur->move) return 0;
  index++;
  for (typeMoveList* q = cur + 1; q->move; q++)
    if (q->move > cur->move) {
      const uint32 t = cur->move;
      cur->move = q->move;
      q->move = t;
    }
  return cur->move;
}

// Removes every entry whose move (bits 0-14) equals m; returns the new end.
inline typeMoveList* RemoveMove(typeMoveList* first, typeMoveList* end, uint32 m) {
  typeMoveList* w = first;
  for (typeMoveList* r = first; r < end; r++)
    if ((r->move & 0x7fff) != m) *w++ = *r;
  w->move = 0;
  return w;
}
