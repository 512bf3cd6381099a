// Shared set-up of the evaluation tests: the tables built once, and one
// position record with its own stack of ply records.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "engine_setup.h"
#include "eval/evaluation.h"
#include "hash/eval_hash.h"
#include "eval/pawn_eval.h"
#include "hash/pawn_hash.h"
#include "position.h"
#include "board/set_position.h"
#include "eval/static.h"
#include "zobrist_keys.h"
#include "eval/material_value.h"

class EvalTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EngineTablesOnce();
    ThreadTablesReserve(2);  // the positions evaluate as thread 1
  }
  void SetUp() override {
    pos = new typePOS();
    stack = new typeDYNAMIC[MAX_STACK]();
    pos->DYN_ROOT = pos->DYN = stack;
    pos->cpu = 1;  // not the controlling thread: Make polls nothing
    SETTINGS.random_count = 0;
  }
  void TearDown() override {
    delete[] stack;
    delete pos;
  }
  // Sets the position up from FEN with both evaluation caches cleared, so
  // that the set-up's own evaluation is computed from scratch.
  void Set(const std::string& fen) {
    EvalHashClear();
    PawnHashReset();
    std::string text = fen;
    ReadFEN(pos, text.data());
  }
  // The evaluation of the current position from scratch (side to move's view).
  int Fresh() {
    EvalHashClear();
    PawnHashReset();
    Eval(pos, -0x7fff0000, 0x7fff0000, 0);
    return pos->DYN->Value;
  }
  // White's view.
  int White() {
    int v = Fresh();
    return pos->wtm ? v : -v;
  }
  typePOS* pos = nullptr;
  typeDYNAMIC* stack = nullptr;
};
