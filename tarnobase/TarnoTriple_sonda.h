// The triple-base probe of a position: the stored value of its placement,
// improved by every capture and promotion (probed in turn), and five-man
// positions in check resolved through their evasions. Each program plays the
// moves with its own make, unmake and generators, given as the class Mosse:
//   static void Make(typePOS*, uint32 move);  static void Undo(typePOS*, uint32 move);
//   static int Catture(typePOS*, uint32* list);   captures (en passant included)
//                                                 and promotions, at most TRIPLE_MOSSE
//   static int Evasioni(typePOS*, uint32* list);  every move that may leave check
// The probe reads only the loaded bases and the caller's position record, which
// it leaves as it found it, so any number of threads may probe at once.
#pragma once
#include <cstring>

#include "TarnoTripleBase.h"
#include "mobility.h"

// Room for the captures or the evasions of one position of at most five men.
constexpr int TRIPLE_MOSSE = 256;
// Longest chain of moves one probe follows. Captures and promotions end after
// a few moves; only chains of checks answered by checks could go on, and a
// probe that meets one this long answers "unknown".
constexpr int TRIPLE_PROFONDITA = 24;

namespace triple_sonda_dettaglio {

// The side that has just moved left its king attacked.
inline bool ReEsposto(const typePOS* P) { return (P->wtm ? P->DYN->bKcheck : P->DYN->wKcheck) != 0; }

template <class Mosse> bool TripleSondaLivello(typePOS* P, int* Value, int livello);

// The best value for the side to move among the legal moves of the list:
// +1 as soon as one wins, else 0 when one draws, else -1 (also for no legal
// move). False when a reached position is unknown.
template <class Mosse> bool MiglioreFiglio(typePOS* P, const uint32* lista, int n, int livello, int* meglio) {
  *meglio = -1;
  for (int i = 0; i < n; i++) {
    Mosse::Make(P, lista[i]);
    Mobility(P);
    if (ReEsposto(P)) {
      Mosse::Undo(P, lista[i]);
      continue;
    }
    int c;
    const bool noto = TripleSondaLivello<Mosse>(P, &c, livello + 1);
    Mosse::Undo(P, lista[i]);
    if (!noto) return false;
    if (-c > *meglio) *meglio = -c;
    if (*meglio == 1) return true;
  }
  return true;
}

template <class Mosse> bool TripleSondaLivello(typePOS* P, int* Value, int livello) {
  const typeDYNAMIC* D = P->DYN;
  if (D->oo || (D->ep && livello == 0)) return false;
  if (livello >= TRIPLE_PROFONDITA || P->DYN - P->DYN_ROOT >= MAX_STACK - 2 || P->StackHeight >= MAX_STACK - 2)
    return false;
  const int uomini = POPCNT(P->OccupiedBW);
  if (uomini > 5) return false;
  const bool bianco = P->wtm;
  if (bianco ? D->bKcheck : D->wKcheck) return false;  // the side to move could take the king

  uint32 lista[TRIPLE_MOSSE];
  // Five men in check: the evasions decide (none is mate).
  if (uomini > 4 && (bianco ? D->wKcheck : D->bKcheck))
    return MiglioreFiglio<Mosse>(P, lista, Mosse::Evasioni(P, lista), livello, Value);
  int cattura;
  if (!MiglioreFiglio<Mosse>(P, lista, Mosse::Catture(P, lista), livello, &cattura)) return false;
  if (cattura == 1) {
    *Value = 1;
    return true;
  }
  int t;
  if (!triple_opera(P, &t)) return false;
  *Value = t > cattura ? t : cattura;
  return true;
}

}  // namespace triple_sonda_dettaglio

// Value of the position for the side to move (+1 win, 0 draw, -1 loss) in
// *Value; false when it is unknown (a base is missing, the position is out of
// the bases' scope). The attack maps of the position must be current
// (Mobility) and are current again afterwards. A position with castling rights
// or an en-passant square is not answered; positions with an en-passant
// square that the probe reaches itself are, since their captures include the
// en-passant ones.
template <class Mosse> bool TripleSonda(typePOS* P, int* Value) {
  // The moves tried below rewrite the position's x-ray slider squares.
  uint8 xw[64], xb[64];
  std::memcpy(xw, P->XRAYw, 64);
  std::memcpy(xb, P->XRAYb, 64);
  const bool noto = triple_sonda_dettaglio::TripleSondaLivello<Mosse>(P, Value, 0);
  std::memcpy(P->XRAYw, xw, 64);
  std::memcpy(P->XRAYb, xb, 64);
  return noto;
}
