#include <random>

#include "eval_fixture.h"
#include "board/make_move.h"
#include "mobility.h"
#include "playout_board.h"

namespace {

const char* const START_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 1",
    "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 0 1",
    "2r2rk1/1b3ppp/p3pn2/1p6/3P4/P1NB1P2/1P4PP/2R2RK1 w - - 0 1",
    "8/5pk1/6p1/8/2R5/6P1/5PK1/3r4 w - - 0 1",
    "8/2k5/3p4/1P6/4K3/8/6B1/8 b - - 0 1",
    "4k3/2n5/8/3P4/8/5N2/8/4K3 w - - 0 1",
    "8/pp3k2/8/2P5/5K2/8/PP6/8 w - - 0 1",
    "8/3k4/8/1p1p1p2/1P1P1P2/8/3K4/8 w - - 0 1",
    "1k6/8/8/8/8/8/2PPPP2/4K3 w - - 0 1",
    "4k3/PPP5/8/8/8/8/5ppp/4K3 w - - 0 1",
    "QQ6/8/8/8/8/3k4/5q2/4K2q w - - 0 1",
    "k7/8/NNN5/8/8/8/8/4K2B b - - 0 1",
    "4k3/8/8/8/8/8/8/4K1NN w - - 0 1",
    "6k1/5ppp/8/8/8/8/8/B3K2N w - - 0 1",
    "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1",
};

// Black's two knights never count against White's pawns, while White's do
// against Black's: the one place where the material table is not colour-blind.
bool KnightsAgainstPawns(const typePOS* P) {
  auto pieces = [&](int off) {
    return P->bitboard[off + wEnumN] | P->bitboard[off + wEnumBL] | P->bitboard[off + wEnumBD] |
           P->bitboard[off + wEnumR] | P->bitboard[off + wEnumQ];
  };
  for (int off : {0, 8}) {
    const int other = 8 - off;
    if (POPCNT(P->bitboard[off + wEnumN]) == 2 && pieces(off) == P->bitboard[off + wEnumN] &&
        !P->bitboard[off + wEnumP] && !pieces(other) && P->bitboard[other + wEnumP])
      return true;
  }
  return false;
}

// Random playouts, every position evaluated three ways: after the engine's
// own Make (incremental material, piece-square and pawn keys), set up afresh
// from its FEN, and as its colour-flipped mirror with the other side to move.
// All three must agree from the side to move's view.
TEST_F(EvalTest, PlayoutsAreColourBlindAndRecomputable) {
  typePOS* ref = new typePOS();
  typeDYNAMIC* refStack = new typeDYNAMIC[MAX_STACK]();
  ref->DYN_ROOT = ref->DYN = refStack;
  ref->cpu = 1;
  auto evalFen = [&](const std::string& fen) {
    EvalHashClear();
    PawnHashReset();
    std::string text = fen;
    ReadFEN(ref, text.data());
    const int v = ref->DYN->Value;
    // A hash hit gives the same value and the same attack maps.
    const uint64 wAtt = ref->DYN->wAtt, bAtt = ref->DYN->bAtt;
    ref->DYN->wAtt = ref->DYN->bAtt = 0;
    Eval(ref, -0x7fff0000, 0x7fff0000, 0);
    EXPECT_EQ(ref->DYN->Value, v) << fen;
    EXPECT_EQ(ref->DYN->wAtt, wAtt) << fen;
    EXPECT_EQ(ref->DYN->bAtt, bAtt) << fen;
    return v;
  };

  std::mt19937 rng(20260417);
  int positions = 0, pawnEndings = 0, outsideTable = 0, skipped = 0;
  for (const char* start : START_FENS)
    for (int game = 0; game < 6; game++) {
      PlayoutBoard board(start);
      Set(start);
      for (int ply = 0; ply < 90; ply++) {
        std::vector<PlayoutBoard::Move> moves = board.LegalMoves();
        if (moves.empty()) break;
        const PlayoutBoard::Move m = moves[rng() % moves.size()];
        const uint32 word = PlayoutBoard::Word(m);
        board.Play(m);
        Make(pos, word);
        EvalHashClear();
        PawnHashReset();
        Eval(pos, -0x7fff0000, 0x7fff0000, word);
        const int incremental = pos->DYN->Value;
        if (KnightsAgainstPawns(pos)) {
          skipped++;
          continue;
        }
        const std::string fen = board.Fen(), mirror = board.Fen(true);
        SCOPED_TRACE(fen);
        const int fresh = evalFen(fen);
        ASSERT_EQ(incremental, fresh);
        ASSERT_EQ(evalFen(mirror), fresh) << "mirror " << mirror;
        positions++;
        pawnEndings += (ref->DYN->material & 0xFF) == 0;
        outsideTable += (pos->DYN->material & 0x80000000) != 0 || (ref->DYN->material & 0x80000000) != 0;
      }
    }
  delete[] refStack;
  delete ref;
  EXPECT_GT(positions, 5000);
  EXPECT_GT(pawnEndings, 100);
  EXPECT_GT(outsideTable, 100);
  EXPECT_LT(skipped, positions / 10);
}

}  // namespace
