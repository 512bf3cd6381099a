// Shared set-up for the engine's unit tests: the start-up tables, built once,
// and position records with their own per-ply stacks.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "position.h"

// Builds every table the engine builds at start-up (once per test program).
void EngineTablesOnce();

// A position record that owns its stack of per-ply records.
struct TestPosition {
  std::unique_ptr<typePOS> pos;
  std::unique_ptr<typeDYNAMIC[]> stack;
  TestPosition();
  typePOS* operator->() { return pos.get(); }
  typePOS* get() { return pos.get(); }
  // Sets the position up as `position fen ...` would (without moves).
  void SetFen(const std::string& fen);
  std::string Fen();
};

bool InCheck(const typePOS* P);
// Every pseudo-legal move word of the side to move, list words with keys:
// evasions when in check, else captures then ordinary moves. Refreshes the
// attack maps first.
std::vector<uint32> GeneratedList(typePOS* P);
// True when the move (bits 0-14) does not leave the mover's king attacked;
// the position is unchanged afterwards.
bool LeavesKingSafe(typePOS* P, uint32 move);
// Legal moves of the position (bits 0-14), in generation order.
std::vector<uint32> LegalMoves(typePOS* P);
// The colour-flipped mirror of a FEN (ranks reversed, colours swapped).
std::string MirrorFen(const std::string& fen);
