// The generator's position machinery: light make/unmake, capture generator,
// quiet-move counts, decoding of position numbers and un-move generation.
#pragma once
#include "TarnoTotalBase.h"
#include "Tarno_gen_gruppi.h"
#include "Tarno_iniz.h"
#include "position.h"

struct FiloGen;
class LettoreValori;

// A decoded position prepared for un-move generation, seen from the other base:
// the side that has just moved is White and to move.
struct tipo_fPOS {
  uint8 sq[4];      // squares of the men in the other base's canonical slot order
  uint8 pi[4];      // their tablebase codes (colour-swapped)
  uint8 rip[4];     // size of the slot's same-type group: 0 alone, 2, 3 or 4
  uint8 rip_ai[4];  // the slot's place in its group, 1 .. size
  uint8 wK, bK;
  uint64 m[4];  // weight of a change of the slot's folded value
  uint64 re_fetta_molt;
  uint64 Double;  // number of the diagonal twin, all ones if none
  // Pawnless with bK on the diagonal: the number of the placement reflected in
  // the diagonal (all ones otherwise), the number a king un-move above the
  // diagonal gives.
  uint64 riflesso;
  uint64 ind;
  uint64 Occupied;
  uint64 PEDONE;
  uint64 re_fetta;
  uint64 PawnOnFourth;
  FiloGen* filo = nullptr;  // the thread decoding it (set by its owner, kept by FORZA_POS)
  // What FORZA_POS keeps of the base it last decoded from, the same for every
  // position of a pass: the other base, the groups of both, and which slot of
  // the base becomes each slot of the other (pi, rip, rip_ai and m above
  // follow from them and are written once).
  struct {
    const TarnoTotalBase* T1 = nullptr;
    TarnoTotalBase* T2 = nullptr;
    Gruppi G1, G2;
    uint8 k[4];
  } forma;
};

// One per king pair, used to order the slices.
struct typeKingPawn {
  sint32 w, max, min;
  sint16 data[10];
};

extern uint64 RAGGIO_N[64], RAGGIO_NE[64], RAGGIO_E[64], RAGGIO_SE[64];
extern uint64 RAGGIO_S[64], RAGGIO_SO[64], RAGGIO_O[64], RAGGIO_NO[64];
extern uint8 AMMET[64][64];
extern sint16 RIMAP_NORMALE[RE_NORMALE_NUM], RIMAP_PEDONE[RE_PEDONE_NUM];
extern sint16 FINE_DES_NORMALE[RE_NORMALE_NUM][8], FINE_DES_PEDONE[RE_PEDONE_NUM][8];

// Light make and unmake: board, bitboards and rotated occupancies, captured man,
// en-passant square, side to move and king squares; no keys or evaluation.
void MakeWhite(typePOS* POSITION, uint32 move);
void MakeBlack(typePOS* POSITION, uint32 move);
void UndoWhite(typePOS* POSITION, uint32 move);
void UndoBlack(typePOS* POSITION, uint32 move);
void Make(typePOS* POSITION, uint32 move);
void Undo(typePOS* POSITION, uint32 move);

// Captures of men on the mask and promotions (queen flag only); no en passant.
uint32* WhiteCaptures(typePOS* POSITION, uint32* list, uint64 mask);
uint32* BlackCaptures(typePOS* POSITION, uint32* list, uint64 mask);
uint32* GenCapturesTotal(typePOS* POSITION, uint32* list, uint64 mask);

// Legal quiet non-promoting moves of the side to move. ep receives the targets of
// its legal double pushes, or all ones (with count 0) for three checkers. The
// checkers of its king are left in DYN (wKcheck or bKcheck).
uint32 CountWhite(typePOS* POSITION, uint64* ep);
uint32 CountBlack(typePOS* POSITION, uint64* ep);

// True when a man of colour Us attacks square s (occupancy as in the position).
template <Color Us> bool Attacca(const typePOS* POSITION, int s);

// Value (the total-base value byte: 1 win, 2 draw, 3 + n loss) of a position
// without en passant, looked up in the registered bases through L (null: the
// block cache, one thread only); 0 if none.
int sonda_valore(typePOS* POSITION, LettoreValori* L);

// Sets up the work position from a placement: White to move, engine codes with
// light and dark bishops, bitboards, rotated occupancies and attack maps.
// pi holds tablebase codes, sq their squares (code 0 = no man).
void pos_imposta(typePOS* POSITION, const uint8 pi[4], const uint8 sq[4], int wK, int bK, int wtm);
// Puts the men pi on the squares sq into a work position (metti) or takes them
// out again: a position set up with the kings alone then serves every
// placement of the men, as long as what is done between the two calls is
// undone (moves made are taken back).
void pos_uomini(typePOS* POSITION, const uint8 pi[4], const uint8 sq[4], bool metti);

// The other base of a base being built (its colour swap, or itself).
TarnoTotalBase* altra_base(const TarnoTotalBase* T);

// Decodes position number PositionCount of TotalBase into fpos, seen from the
// other base.
void FORZA_POS(TarnoTotalBase* TotalBase, uint64 PositionCount, tipo_fPOS* fpos);

// Called for every predecessor: its king slice and number in the other base,
// and the thread (fpos->filo) that found it.
typedef void (*tipoINDICE)(uint64 slice, uint64 number, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB,
                           FiloGen* filo);

void mossaPROCi(int sq, int b, int i, tipo_fPOS* fpos, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB,
                int simm, tipoINDICE INDICE);
void iMOSSA_PEDONE(int sq, int b, int i, tipo_fPOS* fpos, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB,
                   tipoINDICE INDICE);
void iMOSSA_RE(uint64 TARGA, tipo_fPOS* fpos, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB, int simm,
               tipoINDICE INDICE);

// Black's en-passant replies to a White double step that put a pawn on s, in a
// position with Black to move: the largest value, for White to move after the
// capture, of a legal capture (0 when there is none).
int ep_risposta(typePOS* POSITION, int s, LettoreValori* L);

// How a White double step back from a rank-4 pawn fares against the en-passant
// capture in the decoded position: the best value, for the side that moved, of
// a legal capture into the smaller base (0 when there is none).
int ep_valore(const tipo_fPOS* fpos, int s);

// Every un-move of the decoded position. ep_rifiuto: 0 none, else a double step
// back is skipped when some en-passant reply gives the mover a value >= ep_rifiuto.
void genera_predecessori(tipo_fPOS* fpos, TarnoTotalBase* sinTTB, TarnoTotalBase* desTTB, int simm,
                         int ep_rifiuto, tipoINDICE INDICE);

void iniz_vario();

// Destination slices that can be in use at once while wins are propagated on
// disk: those between their first and last step of the processing order at the
// busiest step, plus the slices that the (at most three) source slices whose
// requests wait in the other request buffers can reach first.
int fette_contemporanee(bool pedone);

// Visits every placement of the men pi (White's codes for the side to move) in
// one king slice: each slot over 0-63 (pawns 8-55), empty slots once, and of two
// or more equal men only the order with the later slot on a lower square.
template <class Fn> void enumera_posizioni(const uint8 pi[4], uint8 sq[4], int i, Fn&& f) {
  if (i == 4) {
    f();
    return;
  }
  if (!pi[i]) {
    sq[i] = 0;
    enumera_posizioni(pi, sq, i + 1, f);
    return;
  }
  const bool pedone = pi[i] == tbP || pi[i] == tbp;
  const int lo = pedone ? 8 : 0;
  const int hi = (i > 0 && pi[i] == pi[i - 1]) ? sq[i - 1] : pedone ? 56 : 64;
  for (int s = lo; s < hi; s++) {
    sq[i] = (uint8)s;
    enumera_posizioni(pi, sq, i + 1, f);
  }
}

// Wall clock in microseconds.
uint64 GetClock();
