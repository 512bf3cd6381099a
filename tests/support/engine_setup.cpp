#include "engine_setup.h"

#include <cstring>
#include <sstream>

#include "arrays.h"
#include "evaluation.h"
#include "history.h"
#include "make_move.h"
#include "material_value.h"
#include "move_check.h"
#include "move_gen.h"
#include "pawn_eval.h"
#include "pawn_hash.h"
#include "set_position.h"
#include "static.h"
#include "zobrist_keys.h"
#include "Zobrist.h"

void EngineTablesOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitPawnHash(1);
  InitHash(1);
  HistoryReset();
  InitCaptureValues();
  InitArrays();
  InitRandom32(ZobristEvalSeed);
  InitPawns();
  InitMaterialValue();
  InitStatic();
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

std::vector<uint32> LegalMoves(typePOS* P) {
  std::vector<uint32> out;
  static const uint32 specials[] = {0, FlagCastling, FlagEP, FlagPromN, FlagPromB, FlagPromR, FlagPromQ};
  for (int fr = 0; fr < 64; fr++) {
    int piece = P->sq[fr];
    if (!piece || (piece >= 8) == (P->wtm != 0)) continue;
    for (int to = 0; to < 64; to++)
      for (uint32 sp : specials) {
        uint32 m = MakeMoveWord(fr, to, sp);
        if (GameMoveIsLegal(P, m)) out.push_back(m);
      }
  }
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
    for (char c : std::string("kqKQ"))  // swapped colours, in FEN order K Q k q
      if (castle.find(c) != std::string::npos) cs += (char)(isupper((unsigned char)c) ? tolower(c) : toupper(c));
  }
  std::string e = ep == "-" ? "-" : std::string(1, ep[0]) + (char)('1' + ('8' - ep[1]));
  return out + " " + (side == "w" ? "b" : "w") + " " + cs + " " + e + " " + (half.empty() ? "0" : half) + " " +
         (full.empty() ? "1" : full);
}
