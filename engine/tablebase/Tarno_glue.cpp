#include "tablebase/Tarno_glue.h"

#include <cstdio>
#include <cstring>

#include "TarnoTotalBase.h"
#include "TarnoTotalBaseScore.h"
#include "TarnoTripleBase.h"
#include "eval/evaluation.h"
#include "tablebase/tarno_settings.h"
#include "base/output.h"
#include "board/make_move.h"
#include "moves/move_gen.h"

namespace {

constexpr int FULL_MIN = -0x7fff0000, FULL_MAX = 0x7fff0000;

bool MoverKingAttacked(const typePOS* P) {
  // After Make the mover is the side not to move.
  return (P->wtm ? P->DYN->bKcheck : P->DYN->wKcheck) != 0;
}

}  // namespace

void total_iniz() {
  TarnoMake = Make;
  TarnoUndo = Undo;
  TotalBaseInit();
  // Triple bases are not loaded at start-up.
  READY_TRIPLE_BASE();
  TARNO_LOAD = false;
}

void RegisterTarnoTotalBases() {
  // No directory is no directory to read (not the root of the file system).
  if (!TARNO_TOTAL_DIR[0]) {
    SEND("info string no total-base directory set\n");
    return;
  }
  snprintf(TOTAL_BASE_DIRECTORY, sizeof TOTAL_BASE_DIRECTORY, "%s", TARNO_TOTAL_DIR);
  char dir[sizeof TOTAL_BASE_DIRECTORY + 8];
  GetTotalBase(TOTAL_BASE_DIRECTORY);
  for (int men = 3; men <= 6; men++) {
    snprintf(dir, sizeof dir, "%s/%d", TOTAL_BASE_DIRECTORY, men);
    GetTotalBase(dir);
  }
}

void LoadTarnoTripleBases() {
  // As for the total bases: no directory is no directory to read.
  if (!TARNO_TRIPLE_DIR[0]) {
    SEND("info string no triple-base directory set\n");
    return;
  }
  TARNO_LOAD = true;
  snprintf(TRIPLE_DIR, sizeof TRIPLE_DIR, "%s", TARNO_TRIPLE_DIR);
  CleanupTriple();
  char dir[sizeof TRIPLE_DIR + 8];
  GetTripleBase(TRIPLE_DIR);
  for (int men = 2; men <= 5; men++) {
    snprintf(dir, sizeof dir, "%s/%d", TRIPLE_DIR, men);
    GetTripleBase(dir);
  }
  triple_statistica();
}

void TotalBaseCacheOption(uint64 mb) { SetTotalBaseCache(mb); }

bool Tarno_mossa(typePOS* POSITION, uint32* am, int* v) {
  typeDYNAMIC* D = POSITION->DYN;
  if (D->oo || D->ep) return false;
  int A;
  if (!TarnoTotalBaseScore(POSITION, &A) || A == 3) return false;
  Eval(POSITION, FULL_MIN, FULL_MAX, 0);
  typeMoveList list[MAX_LIST];
  const bool inCheck = (POSITION->wtm ? D->wKcheck : D->bKcheck) != 0;
  typeMoveList* end =
      inCheck ? EvasionMoves(POSITION, list, ~0ULL) : OrdinaryMoves(POSITION, CaptureMoves(POSITION, list, ~0ULL));
  int bestLoss = 255, bestResistance = 0;
  bool chosen = false;
  for (typeMoveList* l = list; l < end; l++) {
    const uint32 m = l->move & 0x7fff;
    const bool capture = POSITION->sq[TO(m)] != 0;
    Make(POSITION, m);
    Eval(POSITION, FULL_MIN, FULL_MAX, m);
    if (MoverKingAttacked(POSITION)) {
      Undo(POSITION, m);
      continue;
    }
    int B;
    if (!TarnoTotalBaseScore(POSITION, &B)) {
      Undo(POSITION, m);
      return false;
    }
    if (A > 2) {
      uint32 reply;
      int w;
      if (!Tarno_mossa(POSITION, &reply, &w)) {
        Undo(POSITION, m);
        return false;
      }
      if (w > bestResistance) {
        bestResistance = w;
        *am = m;
        *v = w;
        chosen = true;
      }
    }
    Undo(POSITION, m);
    if (A == 2 && B == 2) {
      *am = m;
      *v = 2;
      return true;
    }
    if (A == 1 && B > 2) {
      if (capture || SPECIAL(m)) {
        *am = m;
        *v = B;
        return true;
      }
      if (B < bestLoss) {
        bestLoss = B;
        *am = m;
        *v = B;
        chosen = true;
      }
    }
  }
  // With consistent bases a move is always chosen; otherwise the search decides.
  return chosen;
}

bool TarnoFare(typePOS* POSITION, uint32* best) {
  Eval(POSITION, FULL_MIN, FULL_MAX, 0);
  SEARCH_TARNO_BASES = POSITION->DYN->exact == 0;
  const int men = POPCNT(POSITION->OccupiedBW);
  if (men >= 7) return false;
  int d, a2;
  uint32 h;
  if (!TarnoTotalBaseScore(POSITION, &d) || !Tarno_mossa(POSITION, &h, &a2)) return false;
  char text[8];
  Notate(h, text);
  if (d == 2)
    SEND("info depth 0 score cp 0 pv %s\n", text);
  else if (d > 2)
    SEND("info depth 0 score cp %d pv %s\n", a2 + 1000 * men - 28000, text);
  else
    SEND("info depth 0 score cp %d pv %s\n", 28000 - 1000 * men - a2, text);
  *best = h;
  return true;
}
