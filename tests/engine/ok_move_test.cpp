/*
 * Tests the validators WhiteOK and BlackOK, which decide whether a move word fits a position. A
 * table of hand-made cases covers single rules, with each move parsed from text and, where needed,
 * given a different special code. A second test runs through every 15-bit word in many positions
 * and demands the same set that the move generators produce, apart from king moves onto attacked
 * squares. The first test shows which rule broke, while the second catches words nobody thought to
 * list. Both go through one helper that picks the validator by the side to move.
 */
#include "moves/ok_move.h"

#include <gtest/gtest.h>

#include <set>

#include "test_positions.h"

namespace {

// Asks just the mover's validator; a test of the side not to move has to call WhiteOK or BlackOK
// directly.
bool OkForSideToMove(const typePOS* P, uint32 move) { return P->wtm ? WhiteOK(P, move) : BlackOK(P, move); }

// One position and move with the expected verdict; why is printed when the verdict differs.
struct OkCase {
  const char* fen;
  const char* move;   // UCI text; castling and en-passant flags as a game move gets them
  // Since 0 means keep the parsed code, a case cannot use this field to strip a flag.
  uint32 flag;        // special code replacing the one the text gives, when not 0
  bool expected;
  const char* why;
};

TEST(MoveValidation, EdgeCases) {
  // Many rows come in pairs that differ in one detail, so a failure points to one rule. The edge
  // rows guard against square arithmetic: counting rank by rank from a1 = 0, a4 to h4 is 31 - 24 =
  // 7 and h4 to a6 is 40 - 31 = 9, the same distances as a White pawn's two captures. In long
  // castling b1 has to be empty but may be attacked, because the king crosses only d1 and c1.
  static const OkCase CASES[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0, true, "double step"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e3e4", 0, false, "origin empty"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e7e5", 0, false, "origin holds a Black pawn"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d1d2", 0, false, "onto an own piece"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 0, true, "knight"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "f1c4", 0, false, "bishop blocked"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", FlagCastling, false, "flag on a knight"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "e7e5", 0, true, "Black double step"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "e2e4", 0, false, "White pawn for Black"},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4", 0, false, "passed square occupied"},
      {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e4", 0, false, "destination occupied"},
      {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e3", 0, true, "single step"},
      {"4k3/8/8/8/8/4P3/8/4K3 w - - 0 1", "e3e5", 0, false, "double step off the second rank"},
      {"4k3/8/8/8/8/3nP3/8/4K3 w - - 0 1", "e3d4", 0, false, "pawn capture onto an empty square"},
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, true, "pawn capture"},
      {"4k3/8/8/8/P6n/8/8/4K3 w - - 0 1", "a4h4", 0, false, "no capture across the board edge"},
      {"4k3/8/n7/8/7P/8/8/4K3 w - - 0 1", "h4a6", 0, false, "no capture across the board edge"},
      {"8/1P2k3/8/8/8/8/8/4K3 w - - 0 1", "b7b8", 0, false, "last rank without a promotion flag"},
      {"8/1P2k3/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 0, true, "promotion"},
      {"8/1P2k3/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 0, true, "under-promotion"},
      {"1n6/1P2k3/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 0, false, "promotion square occupied"},
      {"4k3/8/8/8/8/8/1P6/4K3 w - - 0 1", "b2b3", FlagPromQ, false, "promotion flag short of the last rank"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0, true, "en passant while ep names d6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", FlagEP, false, "en passant without an ep square"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5f6", FlagEP, false, "en passant to another square"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", 0, true, "Black en passant"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", 0, true, "short castling"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 0, true, "long castling"},
      {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", 0, false, "short right gone"},
      {"4k3/8/8/8/2b5/8/8/R3K2R w KQ - 0 1", "e1g1", 0, false, "f1 attacked"},
      {"4k3/8/8/8/4b3/8/8/R3K2R w KQ - 0 1", "e1c1", 0, true, "b1 may be attacked"},
      {"4k3/8/8/8/6b1/8/8/R3K2R w KQ - 0 1", "e1c1", 0, false, "d1 attacked"},
      {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", 0, false, "b1 occupied"},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", 0, true, "Black short castling"},
      {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "e8c8", 0, false, "d8 attacked"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1f1", FlagCastling, false, "castling flag on a king step"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "h1f1", 0, true, "rook"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "h1h8", 0, true, "rook along the file"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "a1h1", 0, false, "rook blocked"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "a1b2", 0, false, "rook off its lines"},
      {"4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1e2", 0, true, "king takes an undefended rook"},
      {"4k3/8/8/8/8/4p3/3r4/4K3 w - - 0 1", "e1d2", 0, false, "king takes a defended rook"},
      {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", "e1d1", 0, false, "king onto an attacked square"},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1h8", 0, true, "queen diagonal"},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1b3", 0, false, "queen off its lines"},
  };
  OwnedPosition pos;
  for (const OkCase& c : CASES) {
    typePOS* P = pos.Set(c.fen);
    // The text must give a word even for an impossible move such as e3e4 from an empty square; a 0
    // here would mean that the validator was not tested at all.
    uint32 move = ParseMoveText(P, c.move);
    ASSERT_NE(move, 0u) << c.move;
    // The old code is cleared first, as or-ing the new one onto it could mix two codes.
    if (c.flag) move = (move & ~FlagMask) | c.flag;
    EXPECT_EQ(OkForSideToMove(P, move), c.expected) << c.why << ": " << c.fen << " " << c.move;
  }
  // A king is never captured, even by a move that reaches it.
  typePOS* P = pos.Set("4k2R/8/8/8/8/8/8/4K3 b - - 0 1");
  // Black is to move here, so WhiteOK is called directly. The rook's path to e8 is open, and the
  // accepted h8g8 below shows that the king on e8 is what causes the refusal.
  EXPECT_FALSE(WhiteOK(P, MakeMoveWord(H8, E8)));
  EXPECT_TRUE(WhiteOK(P, MakeMoveWord(H8, G8)));
}

// Over every move word of many positions, the accepted words are exactly the
// generated captures and ordinary moves, less the king captures of defended
// pieces that only the capture generator lists.
TEST(MoveValidation, AcceptsExactlyTheGeneratedMoves) {
  OwnedPosition pos;
  for (const std::string& fen : PlayoutFens()) {
    typePOS* P = pos.Set(fen.c_str());
    Mobility(P);
    typeMoveList list[MAX_LIST];
    // The captures are written first, with all squares as targets, and the ordinary moves are
    // appended where they end; end is one past the last.
    const typeMoveList* end = OrdinaryMoves(P, CaptureMoves(P, list, ~0ULL));
    const uint64 theirAtt = P->wtm ? P->DYN->bAtt : P->DYN->wAtt;
    const int king = P->wtm ? P->wKsq : P->bKsq;
    std::set<uint32> expected, accepted;
    // A king move onto a square the other side attacks is left out of the expected set, since the
    // validators refuse it. Other moves stay in just as generated.
    for (const typeMoveList* m = list; m < end; m++)
      if (FROM(m->move) != king || !(theirAtt & SqSet[TO(m->move)])) expected.insert(m->move & 0x7fff);
    // 0x8000 words cover every value of the 15 bits kept above, including senseless codes and
    // squares.
    for (uint32 move = 0; move < 0x8000; move++)
      if (OkForSideToMove(P, move)) accepted.insert(move);
    // Equality works both ways: it fails on a generated move that is refused and on an accepted
    // word that was not generated.
    ASSERT_EQ(accepted, expected) << fen;
  }
}

}  // namespace
