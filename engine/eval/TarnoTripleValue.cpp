#include "eval/TarnoTripleValue.h"

#include "TarnoTriple_sonda.h"
#include "board/make_move.h"
#include "moves/move_gen.h"

namespace {

// The engine's moves for the triple-base probe: its full Make and Undo (not
// counted as searched nodes) and its capture and evasion generators.
struct EngineMoves {
  static void Make(typePOS* P, uint32 m) { ::Make(P, m); }
  static void Undo(typePOS* P, uint32 m) { ::Undo(P, m); }
  static int Copy(const typeMoveList* list, const typeMoveList* end, uint32* out) {
    int n = 0;
    for (const typeMoveList* l = list; l < end && n < TRIPLE_MOSSE; l++) out[n++] = l->move & 0x7fff;
    return n;
  }
  static int Catture(typePOS* P, uint32* out) {
    typeMoveList list[MAX_LIST];
    return Copy(list, CaptureMoves(P, list, ~0ULL), out);
  }
  static int Evasioni(typePOS* P, uint32* out) {
    typeMoveList list[MAX_LIST];
    return Copy(list, EvasionMoves(P, list, ~0ULL), out);
  }
};

}  // namespace

bool TRIPLE_VALUE(typePOS* POSITION, int* v) { return TripleSonda<EngineMoves>(POSITION, v); }
