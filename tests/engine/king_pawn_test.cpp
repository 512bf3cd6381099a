/*
 * Solves king and pawn against king by brute force in KpkSolver, then checks the engine's OrselWin
 * against that solution for each legal placement and side to move. The solver fills win_ once, in
 * its constructor, and is only read afterwards. The later tests run whole evaluations of pawn
 * endings through the fixture's Set and White and compare exact scores.
 */
#include <cstdlib>
#include <vector>

#include "eval_fixture.h"
#include "eval/king_pawn.h"

namespace {

// A separate solution of king and pawn against king, by plain coordinates:
// the pawn is White's, moving up; the defender is Black.
class KpkSolver {
 public:
  KpkSolver() : win_(2 * 64 * 64 * 64, 0) { Solve(); }
  // A Black king already attacked by the pawn is ruled out only when White is to move, since Black
  // could not have left it there.
  bool Legal(bool attackerToMove, int K, int D, int P) const {
    if (K == D || K == P || D == P || Near(K, D) || Rank(P) < 1 || Rank(P) > 6) return false;
    return !(attackerToMove && PawnHits(P, D));
  }
  bool Win(bool attackerToMove, int K, int D, int P) const { return win_[Index(attackerToMove, K, D, P)]; }

 private:
  static int Rank(int s) { return s / 8; }
  static int File(int s) { return s % 8; }
  static bool Near(int a, int b) { return std::abs(File(a) - File(b)) <= 1 && std::abs(Rank(a) - Rank(b)) <= 1; }
  static bool PawnHits(int P, int s) { return Rank(s) == Rank(P) + 1 && std::abs(File(s) - File(P)) == 1; }
  // Packs the side, both kings and the pawn as base-64 digits; White to move fills the upper half,
  // from 64 * 64 * 64 = 262144 on.
  static int Index(bool a, int K, int D, int P) { return ((a * 64 + K) * 64 + D) * 64 + P; }
  // The king step from s in direction d, or -1 off the board.
  static int Step(int s, int d) {
    static const int df[8] = {1, 1, 0, -1, -1, -1, 0, 1}, dr[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int f = File(s) + df[d], r = Rank(s) + dr[d];
    return f < 0 || f > 7 || r < 0 || r > 7 ? -1 : 8 * r + f;
  }
  // A queen (or rook) on q attacks s; only the king on K blocks.
  static bool PieceHits(int q, int s, int K, bool queen) {
    for (int d = 0; d < 8; d++) {
      if (!queen && d % 2) continue;
      for (int t = Step(q, d); t >= 0; t = Step(t, d)) {
        if (t == s) return true;
        if (t == K) break;
      }
    }
    return false;
  }
  // Tries a queen first, then a rook, which helps where the queen would give stalemate. A new
  // piece that the defender can take unguarded is worth nothing. Otherwise it wins if the defender
  // can still move or is mated.
  static bool PromotionWins(int K, int D, int q) {
    for (bool queen : {true, false}) {
      if (Near(D, q) && !Near(K, q)) continue;
      bool canMove = false;
      for (int d = 0; d < 8; d++) {
        const int t = Step(D, d);
        // The defender's old square does not block the line, so stepping straight back from the
        // piece is still a step into attack.
        if (t < 0 || t == q || Near(t, K) || PieceHits(q, t, K, queen)) continue;
        canMove = true;
      }
      if (canMove || PieceHits(q, D, K, queen)) return true;
    }
    return false;
  }
  bool AttackerWins(int K, int D, int P) const {
    for (int d = 0; d < 8; d++) {
      const int t = Step(K, d);
      if (t >= 0 && t != P && t != D && !Near(t, D) && Win(false, t, D, P)) return true;
    }
    const int q = P + 8;
    if (q == K || q == D) return false;
    if (Rank(q) == 7) return PromotionWins(K, D, q);
    if (Win(false, K, D, q)) return true;
    return Rank(P) == 1 && q + 8 != K && q + 8 != D && Win(false, K, D, q + 8);
  }
  bool DefenderLoses(int K, int D, int P) const {
    bool anyMove = false;
    for (int d = 0; d < 8; d++) {
      const int t = Step(D, d);
      // The guard test comes before the capture test: a pawn next to its king cannot be taken.
      if (t < 0 || Near(t, K) || PawnHits(P, t)) continue;
      if (t == P) return false;  // takes the pawn
      anyMove = true;
      if (!Win(true, K, t, P)) return false;
    }
    // With no move at all the defender loses only if the pawn gives check; otherwise it is
    // stalemate.
    return anyMove || PawnHits(P, D);
  }
  void Solve() {
    // Repeats until a pass adds nothing. A win is recorded only from wins already found, so
    // entries never need taking back, and the scan order changes just the number of passes.
    for (bool changed = true; changed;) {
      changed = false;
      for (int P = 8; P < 56; P++)
        for (int K = 0; K < 64; K++)
          for (int D = 0; D < 64; D++)
            for (bool a : {true, false}) {
              if (!Legal(a, K, D, P) || Win(a, K, D, P)) continue;
              if (a ? AttackerWins(K, D, P) : DefenderLoses(K, D, P)) {
                win_[Index(a, K, D, P)] = 1;
                changed = true;
              }
            }
    }
  }
  std::vector<uint8> win_;
};

TEST_F(EvalTest, BitbasesAgreeWithASeparateSolution) {
  const KpkSolver solver;
  int wins = 0, draws = 0;
  for (int P = 8; P < 56; P++)
    for (int K = 0; K < 64; K++)
      for (int D = 0; D < 64; D++)
        for (bool a : {true, false}) {
          if (!solver.Legal(a, K, D, P)) continue;
          const bool expected = solver.Win(a, K, D, P);
          ASSERT_EQ(OrselWin(a ? OrselWTM : OrselBTM, K, D, P), expected)
              << (a ? "pawn side" : "defender") << " to move, K " << K << " D " << D << " pawn " << P;
          (expected ? wins : draws)++;
        }
  // Both outcomes occur in number.
  EXPECT_GT(wins, 100000);
  EXPECT_GT(draws, 50000);
}

struct KpkCase {
  const char* fen;
  bool win;  // for the side with the pawn
};

TEST_F(EvalTest, KingAndPawnEndings) {
  const KpkCase cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", true},   {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", false},
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", true},   {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", true},
      {"k7/8/K7/P7/8/8/8/8 w - - 0 1", false},     {"k7/8/K7/P7/8/8/8/8 b - - 0 1", false},
      {"2k5/8/2K5/2P5/8/8/8/8 w - - 0 1", true},   {"2k5/8/2K5/2P5/8/8/8/8 b - - 0 1", true},
      {"8/8/8/8/8/8/4P3/k6K w - - 0 1", true},     {"8/8/8/8/8/8/4P3/k6K b - - 0 1", true},
      {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", true},   {"4k3/4p3/8/8/8/8/8/4K3 w - - 0 1", false},
  };
  for (const KpkCase& c : cases) {
    SCOPED_TRACE(c.fen);
    Set(c.fen);
    const int v = White();
    const bool whitePawn = pos->bitboard[wEnumP] != 0;
    // A Black pawn is looked up turned by half a board: e7 is 52, and 63 - 52 = 11 is d2, on rank
    // index 1, so a win is worth 250 + 75 = 325 before the static part.
    const int s = whitePawn ? BSF(pos->bitboard[wEnumP]) : 63 - BSF(pos->bitboard[bEnumP]);
    const int staticEnd = EndgameOf((sint32)pos->DYN->STATIC);
    const int won = 250 + 75 * (s / 8);
    EXPECT_EQ(v, c.win ? (whitePawn ? won : -won) + staticEnd : 0);
    EXPECT_EQ(pos->DYN->lazy, 1);
    EXPECT_EQ(pos->DYN->PositionalValue, 0);
  }
  // The rotated lookup of the Black pawn on e7 reads the White pawn on d2.
  EXPECT_TRUE(OrselWin(OrselWTM, D1, D8, D2));
}

TEST_F(EvalTest, PawnEndingDraws) {
  // A side ahead without pawns gets nothing; three pawns each without passers
  // keep the scaled base value.
  Set("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(White(), 0);
  Set("4k3/8/8/3ppp2/3PPP2/8/8/4K3 w - - 0 1");
  // The expected score is built from a direct PawnEval call, so this pins only the scaling by 168
  // / 128, not the pawn terms.
  typePawnEval info;
  PawnEval(pos, &info);
  ASSERT_EQ(info.wPassedFiles | info.bPassedFiles, 0);
  const int E = EndgameOf((sint32)info.SCORE) + EndgameOf((sint32)pos->DYN->STATIC);
  EXPECT_EQ(White(), E * 168 / 128);
  // All pawns on the rook file and the defender in the corner.
  Set("7k/8/7K/7P/7P/8/8/8 w - - 0 1");
  EXPECT_EQ(White(), 0);
}

}  // namespace
