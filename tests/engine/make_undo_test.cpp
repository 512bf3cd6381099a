/*
 * Checks that Make keeps its running keys, material and piece-square sums equal to values built
 * from the bare board, and that Undo and UndoNull put the old state back. Random games feed each
 * position to a comparison helper, which sets up a scratch position from the board array and lets
 * InitBitboards derive the rest. The fixed cases then pin null moves, en passant, castling and
 * promotions to exact results. Byte comparison makes the order matter: the snapshot comes after
 * Mobility and before Make.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "engine_setup.h"
#include "board/make_move.h"
#include "mobility.h"
#include "board/set_position.h"
#include "base/output.h"
#include "zobrist_keys.h"

namespace {

const char* const START_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "1k6/1P1P1P2/8/8/8/8/1p1p1p2/1K6 w - - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
};

// The derived state of the current ply, recomputed from the board alone.
struct Derived {
  uint64 hash, pawnHash;
  uint32 material, statics;
};

// Copies only what cannot be derived: the squares, side to move, castling rights, en passant and
// the reversible count. Nothing incremental from P is carried over, so an error there cannot hide
// in both sides of the comparison.
Derived Recompute(typePOS* P) {
  TestPosition scratch;
  typePOS* Q = scratch.get();
  memcpy(Q->sq, P->sq, sizeof Q->sq);
  Q->wtm = P->wtm;
  Q->DYN->oo = P->DYN->oo;
  Q->DYN->ep = P->DYN->ep;
  Q->DYN->reversible = P->DYN->reversible;
  InitBitboards(Q);
  return {Q->DYN->HASH, Q->DYN->PAWN_HASH, Q->DYN->material, Q->DYN->STATIC};
}

void ExpectIncrementalMatches(typePOS* P, const std::string& where) {
  Derived d = Recompute(P);
  const typeDYNAMIC* D = P->DYN;
  EXPECT_EQ(D->HASH, d.hash) << where;
  EXPECT_EQ(D->PAWN_HASH, d.pawnHash) << where;
  // The top bit is masked because it is sticky: P may still carry it when a fresh count is back in
  // range. So it is tested in one direction only, fresh set implies incremental set.
  EXPECT_EQ(D->material & 0x7fffffff, d.material & 0x7fffffff) << where;
  // A promotion beside a piece of the same kind leaves the table's range for good.
  if (d.material & 0x80000000) {
    EXPECT_TRUE(D->material & 0x80000000) << where;
  }
  EXPECT_EQ(D->STATIC, d.statics) << where;
  EXPECT_EQ(P->STACK[P->StackHeight], D->HASH) << where;
  uint64 occ = 0;
  for (int s = 0; s < 64; s++)
    if (P->sq[s]) {
      occ |= SqSet[s];
      EXPECT_TRUE(P->bitboard[P->sq[s]] & SqSet[s]) << where;
    }
  EXPECT_EQ(P->OccupiedBW, occ) << where;
  EXPECT_EQ(P->bitboard[wEnumOcc] | P->bitboard[bEnumOcc], occ) << where;
  EXPECT_EQ(P->sq[P->wKsq], wEnumK) << where;
  EXPECT_EQ(P->sq[P->bKsq], bEnumK) << where;
}

// Random legal play from varied positions: after every Make the incremental
// state equals a fresh computation, and Undo gives back the record byte for byte.
TEST(MakeUndo, IncrementalStateAndExactRestore) {
  // The fixed seed replays the same games on each run, so a failing move can be reached again.
  std::mt19937 rng(12345);
  int made = 0;
  for (const char* fen : START_FENS) {
    for (int game = 0; game < 6; game++) {
      TestPosition t;
      t.SetFen(fen);
      typePOS* P = t.get();
      for (int ply = 0; ply < 120; ply++) {
        std::vector<uint32> moves = LegalMoves(P);
        if (moves.empty()) break;
        uint32 move = moves[rng() % moves.size()];
        Mobility(P);
        auto before = std::make_unique<typePOS>();
        memcpy(before.get(), P, sizeof(typePOS));
        // A typePOS snapshot holds only pointers to the ply records, so the records from the root
        // to the current ply are copied separately.
        std::vector<typeDYNAMIC> records(P->DYN_ROOT, P->DYN + 1);

        Make(P, move);
        made++;
        char text[8];
        std::string where = std::string(fen) + " after " + t.Fen() + " move " + Notate(move, text);
        ExpectIncrementalMatches(P, where);
        // EXPECT failures do not stop the test, so it returns here before later plies repeat the
        // same error.
        if (::testing::Test::HasFailure()) return;

        Undo(P, move);
        // Make wrote the key of the new position one place above the stack top
        // and counted nothing (Make is not a searched node).
        P->STACK[before->StackHeight + 1] = before->STACK[before->StackHeight + 1];
        EXPECT_EQ(P->nodes, before->nodes);
        ASSERT_EQ(memcmp(before.get(), P, sizeof(typePOS)), 0) << where;
        ASSERT_EQ(memcmp(records.data(), P->DYN_ROOT, records.size() * sizeof(typeDYNAMIC)), 0) << where;
        // The move is played again to advance the game, this time from the restored state.
        Make(P, move);
        Mobility(P);
      }
    }
  }
  // Seven starts, six games and 120 plies allow 5040 moves at most; games that end early lower
  // that.
  EXPECT_GT(made, 3000);
}

TEST(MakeUndo, NullMoveRestores) {
  TestPosition t;
  t.SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  typePOS* P = t.get();
  Mobility(P);
  // Both low flag bits are set so that the check after MakeNull can see them cleared.
  P->DYN->flags = 3;
  P->DYN->Value = 40;
  auto before = std::make_unique<typePOS>();
  memcpy(before.get(), P, sizeof(typePOS));
  typeDYNAMIC rec = *P->DYN;
  MakeNull(P);
  // The side key flips and the en passant key leaves; index 3 is the d-file, counting a as 0.
  EXPECT_EQ(P->DYN->HASH, rec.HASH ^ ZobristWTM ^ ZobristEP[3]);
  EXPECT_EQ(P->DYN->ep, 0);
  // The value changes sign for the other side and drops five more: 40 becomes -45.
  EXPECT_EQ(P->DYN->Value, -45);
  EXPECT_EQ(P->DYN->move, 0);
  EXPECT_EQ(P->DYN->flags & 3, 0);
  EXPECT_EQ(P->wtm, 0);
  UndoNull(P);
  P->STACK[before->StackHeight + 1] = before->STACK[before->StackHeight + 1];
  P->nodes = before->nodes;
  EXPECT_EQ(memcmp(before.get(), P, sizeof(typePOS)), 0);
  rec.SAVED_FLAGS = rec.flags;  // the null move keeps a copy of the flags it may clear
  EXPECT_EQ(memcmp(&rec, P->DYN, sizeof rec), 0);
}

struct MoveCase {
  const char* fen;
  const char* moves;
  const char* expectFen;
};

// Special moves end where a player would expect them to.
TEST(MakeUndo, SpecialMoves) {
  // An en passant square is expected only where a pawn can capture: none after e2e4, but f6 after
  // f7f5 with a White pawn on e5. Rook takes rook in the corner costs both sides a right, so a1a8
  // leaves Kk.
  const MoveCase cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 d7d5 e4e5 f7f5",
       "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6",
       "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 5 1", "e8c8", "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 2"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 1", "h1h8", "r3k2R/8/8/8/8/8/8/R3K3 b Qq - 0 1"},
      {"1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8b", "1B2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/7p/4K3 b - - 0 1", "h2h1n", "4k3/8/8/8/8/8/8/4K2n w - - 0 2"},
  };
  for (const MoveCase& c : cases) {
    TestPosition t;
    std::string text = std::string("fen ") + c.fen + " moves " + c.moves;
    InitPosition(t.get(), text.data());
    EXPECT_EQ(t.Fen(), c.expectFen) << c.fen << " " << c.moves;
    ExpectIncrementalMatches(t.get(), c.moves);
  }
}

TEST(MakeUndo, PromotionPicksBishopCodeBySquareColour) {
  TestPosition t;
  t.SetFen("4k3/PP6/8/8/8/8/8/4K3 w - - 0 1");
  // Both words carry the same flag, so Make must choose the code from the target square: b8 is
  // dark, a8 light.
  uint32 dark = MakeMoveWord(B7, B8, FlagPromB), light = MakeMoveWord(A7, A8, FlagPromB);
  Make(t.get(), dark);
  EXPECT_EQ(t->sq[B8], wEnumBD);
  Undo(t.get(), dark);
  Make(t.get(), light);
  EXPECT_EQ(t->sq[A8], wEnumBL);
}

TEST(MakeUndo, CastlingChangesPawnKeyOnlyByKingAndRights) {
  TestPosition t;
  t.SetFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  uint64 pawnBefore = t->DYN->PAWN_HASH;
  Make(t.get(), MakeMoveWord(E1, G1, FlagCastling));
  // The rook's move from h1 to f1 must leave no trace in this key.
  EXPECT_EQ(t->DYN->PAWN_HASH,
            pawnBefore ^ ZOBRIST[wEnumK][E1] ^ ZOBRIST[wEnumK][G1] ^ ZobristCastling[WhiteOO | WhiteOOO]);
  EXPECT_EQ(t->DYN->reversible, 0);
  EXPECT_EQ(t->sq[F1], wEnumR);
  EXPECT_EQ(t->sq[H1], 0);
}

}  // namespace
