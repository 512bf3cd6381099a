#include "tablebase/TripleRootMoves.h"

#include "board/make_move.h"
#include "mobility.h"
#include "moves/move_gen.h"
#include "search/search_control.h"
#include "eval/TarnoTripleValue.h"
#include "base/settings.h"

namespace {

// The pseudo-legal moves of the position, attack maps current: evasions in
// check, else captures and ordinary moves (the root's generators).
typeMoveList* Generate(typePOS* P, typeMoveList* list) {
  const bool inCheck = (P->wtm ? P->DYN->wKcheck : P->DYN->bKcheck) != 0;
  return inCheck ? EvasionMoves(P, list, ~0ULL) : OrdinaryMoves(P, CaptureMoves(P, list, ~0ULL));
}

// Plays m and computes the attack maps; false (and nothing played) when it
// leaves the mover's king attacked.
bool PlayLegal(typePOS* P, uint32 m) {
  Make(P, m);
  Mobility(P);
  // After Make the mover is the side not to move.
  if ((P->wtm ? P->DYN->bKcheck : P->DYN->wKcheck) == 0) return true;
  Undo(P, m);
  return false;
}

bool HasLegalMove(typePOS* P) {
  typeMoveList list[MAX_LIST];
  const typeMoveList* end = Generate(P, list);
  for (const typeMoveList* l = list; l < end; l++) {
    const uint32 m = l->move & 0x7fff;
    if (PlayLegal(P, m)) {
      Undo(P, m);
      return true;
    }
  }
  return false;
}

bool Listed(const uint32* list, uint32 mv) {
  for (; *list; list++)
    if ((*list & 0x7fff) == mv) return true;
  return false;
}

}  // namespace

TripleResult TripleRootResult(typePOS* POSITION, uint32 mv) {
  typePOS* const P = POSITION;
  if (!PlayLegal(P, mv)) return TRIPLE_UNKNOWN;
  TripleResult r = TRIPLE_UNKNOWN;
  int v;
  if (!HasLegalMove(P)) r = (P->wtm ? P->DYN->wKcheck : P->DYN->bKcheck) ? TRIPLE_WIN : TRIPLE_DRAW;
  else if (TRIPLE_VALUE(P, &v)) r = v > 0 ? TRIPLE_LOSS : v < 0 ? TRIPLE_WIN : TRIPLE_DRAW;
  Undo(P, mv);
  return r;
}

void KeepTripleRootResult(typePOS* POSITION, const uint32* gui) {
  typePOS* const P = POSITION;
  CONTROL.root.keep.active = CONTROL.root.keep.scored = false;
  CONTROL.root.keep.count = 0;
  if (!SETTINGS.tarno_load || SETTINGS.search_tarno_bases || POPCNT(P->OccupiedBW) > 5) return;

  Mobility(P);
  typeMoveList list[MAX_LIST];
  const typeMoveList* end = Generate(P, list);
  uint32 moves[256];
  TripleResult results[256];
  int legal = 0;
  TripleResult best = TRIPLE_UNKNOWN;
  for (const typeMoveList* l = list; l < end && legal < 255; l++) {
    const uint32 m = l->move & 0x7fff;
    if (!PlayLegal(P, m)) continue;
    Undo(P, m);
    const TripleResult r = TripleRootResult(P, m);
    moves[legal] = m;
    results[legal++] = r;
    if (r > best) best = r;
  }
  if (best == TRIPLE_UNKNOWN) return;

  // Unknown moves are no worse than a loss.
  if (best == TRIPLE_LOSS)
    for (int i = 0; i < legal; i++)
      if (results[i] == TRIPLE_UNKNOWN) results[i] = TRIPLE_LOSS;
  int ranks[256];
  for (int i = 0; i < legal; i++) ranks[i] = results[i];
  KeepRootMoves(moves, ranks, legal, best, gui, 0);
  CONTROL.root.keep.scored = false;
}

void KeepRootMoves(const uint32* moves, const int* ranks, int legal, int best, const uint32* gui, int score) {
  CONTROL.root.keep.active = CONTROL.root.keep.scored = false;
  CONTROL.root.keep.count = 0;
  int kept = 0;
  for (int i = 0; i < legal; i++)
    if (ranks[i] == best && (!gui || Listed(gui, moves[i]))) CONTROL.root.keep.moves[kept++] = moves[i];
  CONTROL.root.keep.moves[kept] = 0;
  // None of the GUI's moves keeps the result: no restriction, and the
  // searched moves' scores stand.
  if (kept == 0) return;
  CONTROL.root.keep.scored = true;
  CONTROL.root.keep.score = score;
  // Every move keeps the result: no restriction.
  if (kept == legal) return;
  if (gui) {
    int listed = 0;
    for (int i = 0; i < legal; i++) listed += Listed(gui, moves[i]);
    if (kept == listed) return;
  }
  CONTROL.root.keep.count = kept;
  CONTROL.root.keep.active = true;
}
