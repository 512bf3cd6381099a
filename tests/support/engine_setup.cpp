/*
 * Sets up positions for engine tests, reduces generated moves to the legal ones and mirrors FEN
 * texts. A TestPosition first makes sure the tables exist, then clears its record and stack and
 * points the record at the first stack entry, after which SetFen can fill it. LegalMoves plays
 * each candidate from GeneratedList through LeavesKingSafe, which takes it back before the next is
 * tried.
 */
#include "engine_setup.h"

#include <cstring>
#include <sstream>

#include "arrays.h"
#include "moves/history.h"
#include "board/make_move.h"
#include "mobility.h"
#include "smp/SMP.h"
#include "moves/move_gen.h"
#include "eval/pawn_eval.h"
#include "hash/pawn_hash.h"
#include "board/set_position.h"
#include "uci/startup.h"
#include "eval/static.h"
#include "zobrist_keys.h"
#include "hash/Zobrist.h"
#include "eval/material_value.h"
#include "eval/evaluation.h"

void EngineTablesOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitEngineTables();
}

TestPosition::TestPosition() : pos(new typePOS), stack(new typeDYNAMIC[MAX_STACK]) {
  EngineTablesOnce();
  memset(pos.get(), 0, sizeof(typePOS));
  memset(stack.get(), 0, sizeof(typeDYNAMIC) * MAX_STACK);
  pos->DYN_ROOT = pos->DYN = stack.get();
}

void TestPosition::SetFen(const std::string& fen) {
  std::string text = "fen " + fen;
  InitPosition(pos.get(), text.data());
}

std::string TestPosition::Fen() {
  char buf[FEN_TEXT_SIZE];
  return EmitFen(pos.get(), buf);
}

bool InCheck(const typePOS* P) { return (P->wtm ? P->DYN->wKcheck : P->DYN->bKcheck) != 0; }

std::vector<uint32> GeneratedList(typePOS* P) {
  typeMoveList list[MAX_LIST];
  Mobility(P);
  // The check flags come from the Mobility call above, so it must run first. Outside check,
  // OrdinaryMoves appends from the end pointer that CaptureMoves returns.
  typeMoveList* end = InCheck(P) ? EvasionMoves(P, list, ~0ULL) : OrdinaryMoves(P, CaptureMoves(P, list, ~0ULL));
  std::vector<uint32> out;
  for (typeMoveList* m = list; m < end; m++) out.push_back(m->move);
  return out;
}

bool LeavesKingSafe(typePOS* P, uint32 move) {
  // Saved before Make, because the test below concerns the king of the side that moved.
  const bool white = P->wtm;
  Make(P, move);
  Mobility(P);
  const bool safe = (white ? P->DYN->wKcheck : P->DYN->bKcheck) == 0;
  Undo(P, move);
  // Recomputes the attack data for the restored position, which the caller goes on using.
  Mobility(P);
  return safe;
}

std::vector<uint32> LegalMoves(typePOS* P) {
  std::vector<uint32> out;
  for (uint32 m : GeneratedList(P))
    if (LeavesKingSafe(P, m & 0x7fff)) out.push_back(m & 0x7fff);
  return out;
}

std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castle, ep, half, full;
  in >> board >> side >> castle >> ep >> half >> full;
  std::vector<std::string> ranks;
  std::stringstream bs(board);
  for (std::string r; std::getline(bs, r, '/');) ranks.push_back(r);
  std::string out;
  for (size_t i = ranks.size(); i-- > 0;) {
    for (char c : ranks[i]) out += isalpha((unsigned char)c) ? (char)(isupper((unsigned char)c) ? tolower(c) : toupper(c)) : c;
    if (i) out += '/';
  }
  std::string cs;
  if (castle == "-") {
    cs = "-";
  } else {
    // Looking for black's letters first puts white's new rights first: "KQk" becomes "Kkq".
    for (char c : std::string("kqKQ"))  // swapped colours, in FEN order K Q k q
      if (castle.find(c) != std::string::npos) cs += (char)(isupper((unsigned char)c) ? tolower(c) : toupper(c));
  }
  // The file stays and the rank is reflected: for "e3", '8' - '3' is 5, giving "e6".
  std::string e = ep == "-" ? "-" : std::string(1, ep[0]) + (char)('1' + ('8' - ep[1]));
  return out + " " + (side == "w" ? "b" : "w") + " " + cs + " " + e + " " + (half.empty() ? "0" : half) + " " +
         (full.empty() ? "1" : full);
}
