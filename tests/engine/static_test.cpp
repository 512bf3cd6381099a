/*
 * Checks the table of piece values by square and the packing of an opening and an endgame value
 * into one integer. Samples pin down single entries, a round trip covers the packing for both
 * signs, and the symmetry test ties the Black rows to the White ones. The start position joins
 * these: its men cancel out, so its static sum must be 0.
 */
#include "eval_fixture.h"

namespace {

TEST_F(EvalTest, PieceSquareSamples) {
  struct Row {
    int piece, sq, opening, endgame;
  };
  const Row rows[] = {{wEnumP, D2, 2, -13},   {wEnumP, A7, -17, -2},  {wEnumN, A1, -58, -22}, {wEnumN, D4, 20, 8},
                      {wEnumBL, A1, -7, 0},   {wEnumBD, D4, 15, 5},   {wEnumR, D1, 8, 0},     {wEnumR, A8, -4, -2},
                      {wEnumQ, A1, -16, -15}, {wEnumQ, D4, 9, 5},     {wEnumK, A1, 44, -73},  {wEnumK, B1, 49, -50},
                      {wEnumK, D4, -10, 22},  {wEnumK, A8, 5, -53},   {wEnumN, A8, -120, -15}, {wEnumN, B8, -21, -10},
                      {bEnumP, E7, -2, 13},   {wEnumP, A1, 0, 0},     {wEnumP, H8, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "piece " << r.piece << " square " << r.sq);
    EXPECT_EQ(OpeningOf(PieceSquareValue[r.piece][r.sq]), r.opening);
    EXPECT_EQ(EndgameOf(PieceSquareValue[r.piece][r.sq]), r.endgame);
  }
  // The packed form of the sample above: -2 * 65536 + 13 = -131059.
  EXPECT_EQ(PieceSquareValue[bEnumP][E7], -131059);
}

TEST_F(EvalTest, PackedPairsRoundTrip) {
  // A negative endgame value borrows from the upper half: 327677 is 4 * 65536 + 65533, so
  // OpeningOf must make up for the borrow to answer 5 and not 4.
  EXPECT_EQ(5 * 65536 - 3, 327677);
  EXPECT_EQ(OpeningOf(327677), 5);
  EXPECT_EQ(EndgameOf(327677), -3);
  for (int o : {-300, -1, 0, 7, 250})
    for (int e : {-400, -2, 0, 3, 199}) {
      const sint32 v = o * 65536 + e;
      EXPECT_EQ(OpeningOf(v), o);
      EXPECT_EQ(EndgameOf(v), e);
    }
  // Interpolation truncates towards zero.
  EXPECT_EQ(Interpolate(-3 * 65536 - 3, 16), -3);
  EXPECT_EQ(Interpolate(1 * 65536 + 0, 16), 0);
  // Tells truncation from rounding down, which would turn a fraction between -1 and 0 into -1.
  EXPECT_EQ(Interpolate(-1 * 65536 + 0, 16), 0);
}

// Black rows mirror the White ones, the White tables are symmetric between the
// wings, and the occupancy rows stay empty.
TEST_F(EvalTest, PieceSquareSymmetry) {
  for (int p = wEnumP; p <= wEnumQ; p++)
    for (int s = 0; s < 64; s++) {
      // s ^ 56 turns the rank over and keeps the file; s ^ 7 below swaps the wings, a1 with h1.
      EXPECT_EQ(PieceSquareValue[p + 8][s], -PieceSquareValue[p][s ^ 56]);
      EXPECT_EQ(PieceSquareValue[p][s], PieceSquareValue[p][s ^ 7]);
    }
  for (int s = 0; s < 64; s++) EXPECT_EQ(PieceSquareValue[wEnumBL][s], PieceSquareValue[wEnumBD][s]);
  // The OR of two values is 0 only when both are, so one comparison covers both rows.
  for (int s = 0; s < 64; s++) EXPECT_EQ(PieceSquareValue[wEnumOcc][s] | PieceSquareValue[bEnumOcc][s], 0);
  Set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(pos->DYN->STATIC, 0u);
}

}  // namespace
