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

// Legal moves of the position, in no particular order.
std::vector<uint32> LegalMoves(typePOS* P);
// The colour-flipped mirror of a FEN (ranks reversed, colours swapped).
std::string MirrorFen(const std::string& fen);
