#include "uci/perft.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/make_move.h"
#include "mobility.h"
#include "moves/move_gen.h"
#include "board/set_position.h"
#include "base/output.h"

namespace {

// True when the king of Us stands attacked: the test that throws out a
// pseudo-legal move after it has been made.
template <Color Us> bool KingAttacked(const typePOS* P) {
  using S = Side<Us>;
  constexpr int T = S::theirOff;
  const int k = S::white ? P->wKsq : P->bKsq;
  const uint64* b = P->bitboard;
  return (AttN[k] & b[T + wEnumN]) || (AttK[k] & b[T + wEnumK]) ||
         ((S::white ? AttPb[k] : AttPw[k]) & b[T + wEnumP]) ||
         (AttB(P, k) & (b[T + wEnumBL] | b[T + wEnumBD] | b[T + wEnumQ])) ||
         (AttR(P, k) & (b[T + wEnumR] | b[T + wEnumQ]));
}

// The pseudo-legal moves of the side to move: evasions when in check, else
// captures followed by ordinary moves. Fills the attack maps first.
typeMoveList* Generate(typePOS* P, typeMoveList* list) {
  Mobility(P);
  const uint64 checkers = P->wtm ? P->DYN->wKcheck : P->DYN->bKcheck;
  if (checkers) return EvasionMoves(P, list, ~0ULL);
  return OrdinaryMoves(P, CaptureMoves(P, list, ~0ULL));
}

// Makes the move; false (and the move taken back) when it leaves the mover's
// king attacked.
bool MakeLegal(typePOS* P, uint32 move) {
  const bool white = P->wtm;
  Make(P, move);
  if (white ? KingAttacked<WHITE>(P) : KingAttacked<BLACK>(P)) {
    Undo(P, move);
    return false;
  }
  return true;
}

}  // namespace

uint64 Perft(typePOS* POSITION, int depth) {
  typeMoveList list[MAX_LIST];
  const typeMoveList* end = Generate(POSITION, list);
  uint64 total = 0;
  for (const typeMoveList* m = list; m < end; m++) {
    const uint32 move = m->move & 0x7fff;
    if (!MakeLegal(POSITION, move)) continue;
    total += depth > 1 ? Perft(POSITION, depth - 1) : 1;
    Undo(POSITION, move);
  }
  return total;
}

uint64 PerftDivide(typePOS* POSITION, int depth) {
  typeMoveList list[MAX_LIST];
  const typeMoveList* end = Generate(POSITION, list);
  uint64 total = 0;
  char text[8];
  for (const typeMoveList* m = list; m < end; m++) {
    const uint32 move = m->move & 0x7fff;
    if (!MakeLegal(POSITION, move)) continue;
    const uint64 n = depth > 1 ? Perft(POSITION, depth - 1) : 1;
    Undo(POSITION, move);
    total += n;
    SEND("%s: %llu\n", Notate(move, text), (unsigned long long)n);
  }
  SEND("\nNodes searched: %llu\n", (unsigned long long)total);
  return total;
}

int PerftDepth(const char* text) {
  while (*text == ' ') text++;
  if (!*text) {
    SEND("info string perft refused: no depth given\n");
    return 0;
  }
  const char* t = text;
  while (*t >= '0' && *t <= '9') t++;
  const char* rest = t;
  while (*rest == ' ') rest++;
  // At most three digits are read, so no overflow whatever the text.
  if (t == text || *rest || t - text > 3 || atoi(text) < 1 || atoi(text) > MAX_PERFT_DEPTH) {
    SEND("info string perft refused: depth must be a number from 1 to %d\n", MAX_PERFT_DEPTH);
    return 0;
  }
  return atoi(text);
}

void GoPerft(typePOS* POSITION, const char* text) {
  const int depth = PerftDepth(text);
  if (depth) PerftDivide(POSITION, depth);
}

int PerftMain(typePOS* POSITION, int argc, char** argv) {
  const int depth = PerftDepth(argc > 0 ? argv[0] : "");
  if (!depth) return 1;
  if (argc > 1) {
    std::string text = strcmp(argv[1], "startpos") && strcmp(argv[1], "fen") ? "fen" : "";
    for (int i = 1; i < argc; i++) (text += text.empty() ? "" : " ") += argv[i];
    BOARD_IS_OK = false;
    InitPosition(POSITION, text.data());
    if (!BOARD_IS_OK) return 1;  // InitPosition said why
  }
  PerftDivide(POSITION, depth);
  return 0;
}
