/*
 * Checks the attack, check and x-ray sets that Mobility() computes for a position. Board builds
 * the position piece by piece, and Mobility() then fills the current ply record and the two x-ray
 * tables. The first tests compare these with hand-written sets. The last one compares them with
 * Reference, which derives the same sets from the square array alone, on random boards. Mobility()
 * has to run after the last piece is placed, since placing a piece doesn't refresh its results.
 */
#include "mobility.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>

namespace {

// A board set up from the placement field of a FEN, with one ply record.
struct Board {
  typePOS pos{};
  typeDYNAMIC dyn[2]{};

  // DYN points into this object's own dyn array, so a member-wise copy of a Board would still
  // refer to the source's records. The x-ray tables start at 0xEE, which is no square number (0 to
  // 63), so an entry that was written stands out.
  Board() {
    static bool tables = false;
    if (!tables) InitArrays(), tables = true;
    pos.DYN = pos.DYN_ROOT = dyn;
    memset(pos.XRAYw, 0xEE, 64);
    memset(pos.XRAYb, 0xEE, 64);
  }
  // Expects an empty square: the bits of a previous occupant would stay in its bitboards. code & 8
  // is 0 for White and 8 for Black, which are the slots of the two all-pieces sets.
  void Put(int s, int code) {
    // Callers pass the same bishop code for any square; on a dark square it moves to the next
    // code.
    if ((code & 7) == wEnumBL && (SqSet[s] & DARK)) code++;
    pos.sq[s] = (uint8)code;
    pos.bitboard[code] |= SqSet[s];
    pos.bitboard[code & 8] |= SqSet[s];
    OccupancySet(&pos, s);
    if (code == wEnumK) pos.wKsq = (uint8)s;
    if (code == bEnumK) pos.bKsq = (uint8)s;
  }
  // Starts on a8 (56). A full rank advances s by eight, so '/' steps back 16: 64 becomes 48, which
  // is a7. A letter's index in LETTERS is its piece code, for example 'n' gives 10, the white
  // knight's 2 plus 8.
  explicit Board(const char* placement) : Board() {
    static const char LETTERS[] = ".PNKB.RQ.pnkb.rq";
    int s = 56;
    for (const char* c = placement; *c; c++) {
      if (*c == '/') s -= 16;
      else if (isdigit((unsigned char)*c)) s += *c - '0';
      else Put(s++, (int)(strchr(LETTERS, *c) - LETTERS));
    }
    Mobility(&pos);
  }
  const typeDYNAMIC& D() const { return *pos.DYN; }
};

uint64 Squares(std::initializer_list<int> squares) {
  uint64 b = 0;
  for (int s : squares) b |= 1ULL << s;
  return b;
}

TEST(Mobility, StartPosition) {
  Board b("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  // Squares held by own pieces count as attacked when defended. The corners are missing because
  // nothing defends the rooks.
  EXPECT_EQ(b.D().wAtt, RankArray[1] | RankArray[2] | Squares({B1, C1, D1, E1, F1, G1}));
  EXPECT_EQ(b.D().bAtt, RankArray[6] | RankArray[5] | Squares({B8, C8, D8, E8, F8, G8}));
  EXPECT_EQ(b.D().wKcheck | b.D().bKcheck | b.D().wXray | b.D().bXray, 0u);
}

// The x-ray sets hold the blocker, of either colour, and are named after the slider's side. The
// check sets are named after the king under attack and hold the checking pieces.
struct XrayCase {
  const char* placement;
  uint64 wXray, bXray;
  int blocker, slider;  // one x-ray entry to check, or -1
  uint64 wKcheck, bKcheck;
};

TEST(Mobility, ChecksAndXrays) {
  static const XrayCase CASES[] = {
      // A rook behind a black knight: a pin.
      {"4k3/8/8/4n3/8/8/8/4RK2", Squares({E5}), 0, E5, E1, 0, 0},
      // A bishop behind an own knight: a discovered-check candidate.
      {"8/6k1/8/8/3N4/8/1B6/4K3", Squares({D4}), 0, D4, B2, 0, 0},
      // Two pieces between: nothing.
      {"4k3/8/4p3/4n3/8/8/8/4RK2", 0, 0, -1, -1, 0, 0},
      // The queen on a diagonal and on a file.
      {"4k3/8/6p1/8/8/8/8/Q3K3", 0, 0, -1, -1, 0, 0},
      {"4k3/8/8/8/4n3/8/8/K3Q3", Squares({E4}), 0, E4, E1, 0, 0},
      {"4k3/3b4/8/8/Q7/8/8/4K3", Squares({D7}), 0, D7, A4, 0, 0},
      // Black sliders against the white king.
      {"4k3/4q3/8/8/8/8/4P3/4K3", 0, Squares({E2}), E2, E7, 0, 0},
      {"4k3/8/8/8/8/8/2P5/b3K3", 0, 0, -1, -1, 0, 0},  // not on a common line
      // Checks of every kind of piece, pawns included.
      {"4k3/3P4/8/8/8/8/8/4K3", 0, 0, -1, -1, 0, Squares({D7})},
      {"4k3/8/8/8/8/8/5p2/4K3", 0, 0, -1, -1, Squares({F2}), 0},
      {"4k3/8/8/8/8/3n4/8/r3K3", 0, 0, -1, -1, Squares({A1, D3}), 0},
      {"4k3/8/8/b7/8/8/8/4K2R", 0, 0, -1, -1, Squares({A5}), 0},
      {"4k3/8/2N5/8/8/8/8/4K2R", 0, 0, -1, -1, 0, 0},
      {"4k3/8/3N4/8/8/8/8/4K3", 0, 0, -1, -1, 0, Squares({D6})},
      {"4k3/8/8/8/8/8/8/3QK3", 0, 0, -1, -1, 0, 0},
      {"3k4/8/8/8/8/8/8/3QK3", 0, 0, -1, -1, 0, Squares({D1})},
  };
  for (const XrayCase& c : CASES) {
    Board b(c.placement);
    EXPECT_EQ(b.D().wXray, c.wXray) << c.placement;
    EXPECT_EQ(b.D().bXray, c.bXray) << c.placement;
    EXPECT_EQ(b.D().wKcheck, c.wKcheck) << c.placement;
    EXPECT_EQ(b.D().bKcheck, c.bKcheck) << c.placement;
    if (c.blocker >= 0) {
      const uint8* xray = (c.wXray & SqSet[c.blocker]) ? b.pos.XRAYw : b.pos.XRAYb;
      EXPECT_EQ(xray[c.blocker], c.slider) << c.placement;
    }
  }
}

// A slow reference: rays walked square by square.
struct Reference {
  uint64 att[2] = {0, 0}, check[2] = {0, 0}, xray[2] = {0, 0};  // check[c]: pieces of c attacking the other king
  uint8 behind[2][64];
  // Index 0 is White and 1 is Black. The 0xEE fill matches Board's, so whole tables can be
  // compared, untouched entries included.
  explicit Reference(const typePOS& p) {
    memset(behind, 0xEE, sizeof behind);
    static const int KNIGHT[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static const int KING[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int s = 0; s < 64; s++) {
      const int code = p.sq[s];
      if (!code) continue;
      const int c = code >= 8, kind = code & 7;
      const int enemyKing = c ? p.wKsq : p.bKsq;
      const int f = FILE_OF(s), r = RANK_OF(s);
      auto hit = [&](int t) {
        att[c] |= SqSet[t];
        if (t == enemyKing) check[c] |= SqSet[s];
      };
      auto on = [](int ff, int rr) { return ff >= 0 && ff < 8 && rr >= 0 && rr < 8; };
      if (kind == wEnumP) {
        const int dr = c ? -1 : 1;
        for (int df : {-1, 1})
          if (on(f + df, r + dr)) hit(8 * (r + dr) + f + df);
      }
      if (kind == wEnumN || kind == wEnumK)
        for (auto& d : kind == wEnumN ? KNIGHT : KING)
          if (on(f + d[0], r + d[1])) hit(8 * (r + d[1]) + f + d[0]);
      // The king's steps double as the eight ray directions; a step with both parts non-zero is
      // diagonal.
      for (int i = 0; i < 8; i++) {
        const bool diagonal = KING[i][0] && KING[i][1];
        if (!(kind == wEnumQ || (kind == wEnumR && !diagonal) || ((kind == wEnumBL || kind == wEnumBD) && diagonal)))
          continue;
        int first = -1;
        // Squares up to and including the first piece are attacked. The walk then goes on to the
        // second piece, and only if that is the enemy king is the first one an x-ray blocker. With
        // a rook on e1, a knight on e5 and the king on e8, first becomes 36 and behind[0][36]
        // becomes 4. King and blocker fix the line, so no second slider can claim the same entry.
        for (int ff = f + KING[i][0], rr = r + KING[i][1]; on(ff, rr); ff += KING[i][0], rr += KING[i][1]) {
          const int t = 8 * rr + ff;
          if (first < 0) hit(t);
          if (!p.sq[t]) continue;
          if (first >= 0) {
            if (t == enemyKing) xray[c] |= SqSet[first], behind[c][first] = (uint8)s;
            break;
          }
          first = t;
        }
      }
    }
  }
};

TEST(Mobility, AgreesWithRayWalkingOnRandomBoards) {
  // The fixed seed repeats the same boards on every run, so the round number printed on failure
  // identifies one.
  std::mt19937 rng(3);
  static const int PIECES[] = {wEnumP, wEnumN, wEnumBL, wEnumR, wEnumQ, bEnumP, bEnumN, bEnumBL, bEnumR, bEnumQ};
  for (int round = 0; round < 3000; round++) {
    Board b;
    const int wk = rng() % 64;
    int bk;
    // Draws again until the kings are neither on the same square nor adjacent.
    do bk = rng() % 64;
    while (bk == wk || (AttK[wk] & SqSet[bk]));
    b.Put(wk, wEnumK);
    b.Put(bk, bEnumK);
    const int count = rng() % 24;
    for (int i = 0; i < count; i++) {
      const int s = rng() % 64, code = PIECES[rng() % 10];
      // Unsuitable draws are dropped, not repeated, so count is only an upper limit.
      if (b.pos.sq[s] || ((code & 7) == wEnumP && (RANK_OF(s) == 0 || RANK_OF(s) == 7))) continue;
      b.Put(s, code);
    }
    Mobility(&b.pos);
    const Reference ref(b.pos);
    const typeDYNAMIC& D = b.D();
    ASSERT_EQ(D.wAtt, ref.att[0]) << round;
    ASSERT_EQ(D.bAtt, ref.att[1]) << round;
    // The indices cross over: White's checking pieces, check[0], belong to the black king's set.
    ASSERT_EQ(D.bKcheck, ref.check[0]) << round;
    ASSERT_EQ(D.wKcheck, ref.check[1]) << round;
    ASSERT_EQ(D.wXray, ref.xray[0]) << round;
    ASSERT_EQ(D.bXray, ref.xray[1]) << round;
    // Entries of squares in the sets name the slider; the rest stay untouched.
    ASSERT_EQ(0, memcmp(b.pos.XRAYw, ref.behind[0], 64)) << round;
    ASSERT_EQ(0, memcmp(b.pos.XRAYb, ref.behind[1], 64)) << round;
  }
}

}  // namespace
