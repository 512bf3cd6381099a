// Move generators: captures, ordinary moves and evasions, each list entry
// carrying its sort key, plus the capture ordering values and the sort of
// ordinary moves.
#pragma once
#include "position.h"

// One list entry: move word in bits 0-14, check bit 15, sort key in bits 16-31.
// A list ends with an entry whose move is 0.
struct typeMoveList {
  uint32 move;
};

// Room a caller gives a generator. Positions of real games need fewer than 256
// entries; this bound holds for every board the set-up accepts (at most 16
// pieces a side, at most 9 queens): 9 x 27 queen moves + 6 x 14 rook moves + 8
// king moves + 2 castlings + the terminator = 338.
constexpr int MAX_LIST = 344;

// Upper half of a list word (key and, for blocking evasions, the check bit) by
// the piece on the origin and the piece (or 0) on the destination.
extern uint32 CAPTURE_VALUE[16][16];
void InitCaptureValues();

// Good-capture bits of a capture key: the victim is worth more than the
// attacker, or as much.
constexpr uint32 GOOD_CAPTURE = 1u << 21, EVEN_CAPTURE = 1u << 20;

// Each generator writes from LIST on and returns a pointer to the terminator.
template <Color Us> typeMoveList* CapturesT(typePOS* POSITION, typeMoveList* LIST, uint64 mask);
template <Color Us> typeMoveList* OrdinaryT(typePOS* POSITION, typeMoveList* LIST);
template <Color Us> typeMoveList* EvasionsT(typePOS* POSITION, typeMoveList* LIST, uint64 mask);

extern template typeMoveList* CapturesT<WHITE>(typePOS*, typeMoveList*, uint64);
extern template typeMoveList* CapturesT<BLACK>(typePOS*, typeMoveList*, uint64);
extern template typeMoveList* OrdinaryT<WHITE>(typePOS*, typeMoveList*);
extern template typeMoveList* OrdinaryT<BLACK>(typePOS*, typeMoveList*);
extern template typeMoveList* EvasionsT<WHITE>(typePOS*, typeMoveList*, uint64);
extern template typeMoveList* EvasionsT<BLACK>(typePOS*, typeMoveList*, uint64);

inline typeMoveList* WhiteCaptures(typePOS* p, typeMoveList* l, uint64 mask) { return CapturesT<WHITE>(p, l, mask); }
inline typeMoveList* BlackCaptures(typePOS* p, typeMoveList* l, uint64 mask) { return CapturesT<BLACK>(p, l, mask); }
inline typeMoveList* WhiteOrdinary(typePOS* p, typeMoveList* l) { return OrdinaryT<WHITE>(p, l); }
inline typeMoveList* BlackOrdinary(typePOS* p, typeMoveList* l) { return OrdinaryT<BLACK>(p, l); }
inline typeMoveList* WhiteEvasions(typePOS* p, typeMoveList* l, uint64 mask) { return EvasionsT<WHITE>(p, l, mask); }
inline typeMoveList* BlackEvasions(typePOS* p, typeMoveList* l, uint64 mask) { return EvasionsT<BLACK>(p, l, mask); }

// Dispatchers on the side to move. CaptureMoves limits the mask to the
// opponent's pieces.
typeMoveList* CaptureMoves(typePOS* POSITION, typeMoveList* list, uint64 mask);
typeMoveList* OrdinaryMoves(typePOS* POSITION, typeMoveList* list);
typeMoveList* EvasionMoves(typePOS* POSITION, typeMoveList* list, uint64 mask);

// Sorts m1 .. m2 (m2 the terminator) into descending order of the whole word
// and removes the moves s1, s2, s3 (compared on bits 0-14).
void SortOrdinary(typeMoveList* m1, typeMoveList* m2, uint32 s1, uint32 s2, uint32 s3);
