// Start-up of the engine's tables for tests and benchmarks, in the order the
// program itself uses, and a position record with its own ply stack.
#pragma once
#include <cstdio>
#include <memory>

#include "arrays.h"
#include "engine_setup.h"
#include "base/output.h"
#include "moves/history.h"
#include "moves/move_gen.h"
#include "eval/pawn_eval.h"
#include "hash/pawn_hash.h"
#include "board/set_position.h"
#include "smp/SMP.h"
#include "eval/static.h"
#include "hash/Zobrist.h"
#include "zobrist_keys.h"

inline void StartEngineTables() { EngineTablesOnce(); }

// A position record owning its stack of per-ply records.
struct OwnedPosition {
  std::unique_ptr<typePOS> pos = std::make_unique<typePOS>();
  std::unique_ptr<typeDYNAMIC[]> stack = std::make_unique<typeDYNAMIC[]>(MAX_STACK);
  OwnedPosition() {
    StartEngineTables();
    *pos = typePOS{};
    pos->DYN_ROOT = pos->DYN = stack.get();
  }
  // Sets up a FEN (six fields).
  typePOS* Set(const char* fen) {
    char text[256];
    snprintf(text, sizeof text, "%s", fen);
    ReadFEN(pos.get(), text);
    return pos.get();
  }
  typePOS* operator->() { return pos.get(); }
  typePOS* get() { return pos.get(); }
};

#include <random>
#include <string>
#include <vector>

#include "board/make_move.h"
#include "mobility.h"
#include "eval/material_value.h"
#include "eval/evaluation.h"

inline std::string MoveText(uint32 move) {
  char text[8];
  return Notate(move & 0x7fff, text);
}

inline std::string FenOf(typePOS* P) {
  char text[FEN_TEXT_SIZE];
  return EmitFen(P, text);
}

// FENs met along seeded random games from varied starting positions:
// openings, middle games with castling rights, promotions, en passant.
inline const std::vector<std::string>& PlayoutFens() {
  static std::vector<std::string> fens;
  if (!fens.empty()) return fens;
  static const char* const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "4k3/1P4P1/8/2pP4/8/8/1p4p1/4K3 w - c6 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
  };
  OwnedPosition pos;
  std::mt19937 rng(20260401);
  for (const char* start : starts)
    for (int game = 0; game < 6; game++) {
      typePOS* P = pos.Set(start);
      for (int ply = 0; ply < 80; ply++) {
        fens.push_back(FenOf(P));
        std::vector<uint32> legal = LegalMoves(P);
        if (legal.empty() || P->DYN->reversible > 60) break;
        Make(P, legal[rng() % legal.size()]);
        Mobility(P);
      }
    }
  return fens;
}
