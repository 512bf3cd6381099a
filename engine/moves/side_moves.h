// Colour dispatch of the move generators and the validation of moves, and
// the per-colour views of the ply record that the generators and searches read.
#pragma once
#include "moves/move_gen.h"
#include "moves/ok_move.h"
#include "position.h"

template <Color Us> inline typeMoveList* Captures(typePOS* p, typeMoveList* l, uint64 mask) {
  if constexpr (Us == WHITE) return WhiteCaptures(p, l, mask);
  else return BlackCaptures(p, l, mask);
}
template <Color Us> inline typeMoveList* Ordinary(typePOS* p, typeMoveList* l) {
  if constexpr (Us == WHITE) return WhiteOrdinary(p, l);
  else return BlackOrdinary(p, l);
}
template <Color Us> inline typeMoveList* Evasions(typePOS* p, typeMoveList* l, uint64 mask) {
  if constexpr (Us == WHITE) return WhiteEvasions(p, l, mask);
  else return BlackEvasions(p, l, mask);
}
template <Color Us> inline bool MoveOK(const typePOS* p, uint32 m) {
  if constexpr (Us == WHITE) return WhiteOK(p, m);
  else return BlackOK(p, m);
}

// Per-colour views of the ply record.
template <Color Us> inline uint64 OurAtt(const typeDYNAMIC* D) { return Us == WHITE ? D->wAtt : D->bAtt; }
template <Color Us> inline uint64 TheirAtt(const typeDYNAMIC* D) { return Us == WHITE ? D->bAtt : D->wAtt; }
// Our pieces that alone shield their king from one of our sliders.
template <Color Us> inline uint64 OurXray(const typeDYNAMIC* D) { return Us == WHITE ? D->wXray : D->bXray; }
// Checkers of our king (non-empty: we are in check).
template <Color Us> inline uint64 OurKingCheck(const typeDYNAMIC* D) { return Us == WHITE ? D->wKcheck : D->bKcheck; }
