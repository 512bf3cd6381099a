#include "base/settings.h"
#include "eval_fixture.h"
#include "uci/options.h"

namespace {

// Counts of one side: queens, rooks, light bishops, dark bishops, knights, pawns.
struct Men {
  int Q, R, BL, BD, N, P;
};

int Index(Men w, Men b) { return MaterialIndex(w.Q, b.Q, w.R, b.R, w.BL, w.BD, b.BL, b.BD, w.N, b.N, w.P, b.P); }

class MaterialTest : public EvalTest {
 protected:
  void TearDown() override {
    SetMaterialScaleDefaults();
    InitMaterialValue();
    EvalTest::TearDown();
  }
};

struct Case {
  const char* name;
  Men white, black;
  int value, token, flags;  // token or flags -1: not checked
};

TEST_F(MaterialTest, ListedConfigurations) {
  const Men none = {0, 0, 0, 0, 0, 0};
  const Case cases[] = {
      {"start", {1, 2, 1, 1, 2, 8}, {1, 2, 1, 1, 2, 8}, 0, 128, 0x03},
      {"rook", {0, 1, 0, 0, 0, 0}, none, 591, 128, 0x02},
      {"queen", {1, 0, 0, 0, 0, 0}, none, 1056, -1, -1},
      {"lone bishop", {0, 0, 1, 0, 0, 0}, none, 0, 128, 0x20},
      {"two knights", {0, 0, 0, 0, 2, 0}, none, 0, -1, -1},
      {"two knights against a pawn", {0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 1}, 159, -1, -1},
      {"black two knights against a pawn", {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 2, 0}, 0, -1, -1},
      {"bishop and knight", {0, 0, 1, 0, 1, 0}, none, 680, 128, 0x82},
      {"pawn", {0, 0, 0, 0, 0, 1}, none, 125, 184, 0x1C},
      {"rook and pawn against rook", {0, 1, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 0}, 89, 98, 0x0B},
      {"rook against bishop", {0, 1, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, 23, 128, 0x42},
      {"rook against knight", {0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, 52, -1, -1},
      {"two bishops against knight", {0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 0}, 348, -1, -1},
      {"queen against rook", {1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, 322, 128, 0x03},
      {"opposite bishops", {0, 0, 1, 0, 0, 4}, {0, 0, 0, 1, 0, 3}, 121, 64, 0x70},
      {"same-coloured bishops", {0, 0, 1, 0, 0, 4}, {0, 0, 1, 0, 0, 3}, 121, 128, 0x6C},
      {"pawns only", {0, 0, 0, 0, 0, 4}, {0, 0, 0, 0, 0, 3}, 125, 160, 0x00},
      {"rook bishop knight against queen", {1, 0, 0, 0, 0, 0}, {0, 1, 1, 0, 1, 0}, -34, -1, -1},
      {"two knights against rook", {0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 2, 0}, -5, -1, -1},
      {"knight and five pawns", {0, 0, 0, 0, 1, 5}, {0, 0, 0, 0, 0, 4}, INT32_MIN, -1, 0x22},
      {"knight and four pawns", {0, 0, 0, 0, 1, 4}, {0, 0, 0, 0, 0, 4}, INT32_MIN, -1, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const typeMATERIAL& e = MATERIAL[Index(c.white, c.black)];
    if (c.value != INT32_MIN) {
      EXPECT_EQ(e.Value, c.value);
    }
    if (c.token >= 0) {
      EXPECT_EQ(e.token, c.token);
    }
    if (c.flags >= 0) {
      EXPECT_EQ(e.flags, c.flags);
    }
  }
  EXPECT_EQ(Index({1, 2, 1, 1, 2, 8}, {1, 2, 1, 1, 2, 8}), MATERIAL_TABLE_SIZE - 1);
}

// The four lanes of a packed phase word, phase 0 first.
void Lanes(uint64 w, int out[4]) {
  for (int i = 3; i >= 0; i--) {
    out[i] = (sint16)(uint16)(w & 0xFFFF);
    w = (w - (uint64)(sint64)out[i]) >> 16;
  }
}

// The bishop-pair anchors are what the pair adds to two bishops on their own
// (scale 0 gives no pair bonus at all); the table then holds the pair's worth.
TEST_F(MaterialTest, BishopPairScale) {
  struct Row {
    int scale, anchors[4], tableValue;
  };
  // Two bishops against a bare king, phase 2: without the pair the lanes are
  // 725, 660, 605, 580 and the value (725 * 6 + 660 * 2) / 8 = 708.
  const Row rows[] = {{45, {55, 50, 40, 35}, 762}, {90, {27, 25, 20, 17}, 735}, {0, {0, 0, 0, 0}, 708}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scale);
    SETTINGS.bishop_pair_scale = row.scale;
    int lanes[4];
    Lanes(ComputeValue(0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0), lanes);
    const int alone[4] = {725, 660, 605, 580};
    for (int i = 0; i < 4; i++) EXPECT_EQ(lanes[i] - alone[i], row.anchors[i]) << "lane " << i;
    InitMaterialValue();
    EXPECT_EQ(MATERIAL[Index({0, 0, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0})].Value, row.tableValue);
  }
}

TEST_F(MaterialTest, ScalesChangeTheAnchors) {
  SETTINGS.pawn_scale = 200;  // every pawn anchor halves: 62, 55, 45, 40
  int lanes[4];
  Lanes(ComputeValue(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), lanes);
  EXPECT_EQ(lanes[0], 62);
  EXPECT_EQ(lanes[1], 55);
  EXPECT_EQ(lanes[2], 45);
  EXPECT_EQ(lanes[3], 40);
  InitMaterialValue();
  EXPECT_EQ(MATERIAL[Index({0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0})].Value, 62);
}

// Every entry against its colour swap: values negate, tokens agree and the
// per-side flag bits trade places; the one named exception is Black's two
// knights, which never count against a pawn. The single-pawn code allows a
// Black rook but no White one, so it is compared only where both sides agree.
TEST_F(MaterialTest, ColourSwapOverTheWholeTable) {
  auto swapFlags = [](int f) {
    return (f & 0x9C) | ((f & 0x02) >> 1) | ((f & 0x01) << 1) | ((f & 0x20) << 1) | ((f & 0x40) >> 1);
  };
  int checked = 0;
  for (int c = 0; c < MATERIAL_TABLE_SIZE; c++) {
    int r = c;
    auto digit = [&](int radix) {
      int d = r % radix;
      r /= radix;
      return d;
    };
    const int wQ = digit(2), bQ = digit(2), wR = digit(3), bR = digit(3), wBL = digit(2), wBD = digit(2),
              bBL = digit(2), bBD = digit(2), wN = digit(3), bN = digit(3), wP = digit(9), bP = digit(9);
    const int swapped = MaterialIndex(bQ, wQ, bR, wR, bBL, bBD, wBL, wBD, bN, wN, bP, wP);
    const bool wKnightsOnly = wN == 2 && !wQ && !wR && !wBL && !wBD && !wP;
    const bool bKnightsOnly = bN == 2 && !bQ && !bR && !bBL && !bBD && !bP;
    const bool bBare = !bQ && !bR && !bBL && !bBD && !bN, wBare = !wQ && !wR && !wBL && !wBD && !wN;
    if ((wKnightsOnly && bBare && bP) || (bKnightsOnly && wBare && wP)) continue;
    ASSERT_EQ(MATERIAL[c].Value, -MATERIAL[swapped].Value) << c;
    ASSERT_EQ(MATERIAL[c].token, MATERIAL[swapped].token) << c;
    const int flags = MATERIAL[c].flags, mirrored = swapFlags(MATERIAL[swapped].flags);
    if ((flags & 0x1C) == 0x1C || (mirrored & 0x1C) == 0x1C)
      ASSERT_EQ(flags & ~0x1C, mirrored & ~0x1C) << c;
    else
      ASSERT_EQ(flags, mirrored) << c;
    checked++;
  }
  EXPECT_GT(checked, MATERIAL_TABLE_SIZE - 100);
}

}  // namespace
