// Index tables and position numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "TarnoTotalBase.h"
#include "Tarno_iniz.h"
#include "board.h"
#include "tarno_test_util.h"

namespace {

int F(int s) { return s & 7; }
int R(int s) { return s >> 3; }
bool SullaDiagonale(int s) { return F(s) == R(s); }

class TabelleIndice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitTabelle(); }
};

TEST_F(TabelleIndice, KingPairCountsAndFirstPair) {
  int n = 0, q = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      n += RE_normale[a][b] >= 0;
      q += RE_pedone[a][b] >= 0;
    }
  EXPECT_EQ(n, 462);
  EXPECT_EQ(q, 1806);
  EXPECT_EQ(RE_normale[C1][A1], 0);
  EXPECT_EQ(RE_pedone[C1][A1], 0);
  EXPECT_EQ(inverso_normale_re[0], C1 * 64 + A1);
  for (int i = 0; i < RE_NORMALE_NUM; i++)
    EXPECT_EQ(RE_normale[inverso_normale_re[i] >> 6][inverso_normale_re[i] & 63], i);
  for (int i = 0; i < RE_PEDONE_NUM; i++)
    EXPECT_EQ(RE_pedone[inverso_pedone_re[i] >> 6][inverso_pedone_re[i] & 63], i);
}

TEST_F(TabelleIndice, SymmetryChoiceLandsInTheTriangle) {
  for (int k1 = 0; k1 < 64; k1++)
    for (int k2 = 0; k2 < 64; k2++) {
      const uint8* L = lanc_norm[oLANC[k1][k2]];
      int a = L[k1], b = L[k2];
      ASSERT_TRUE(F(b) <= 3 && R(b) <= F(b)) << k1 << " " << k2;
      if (SullaDiagonale(b)) {
        ASSERT_LE(R(a), F(a)) << k1 << " " << k2;
      }
      bool vicini = std::abs(F(k1) - F(k2)) <= 1 && std::abs(R(k1) - R(k2)) <= 1;
      ASSERT_EQ(RE_normale[a][b] >= 0, !vicini) << k1 << " " << k2;
    }
  // Symmetry 1 is the reflection alone, 4 the file mirror, 2 the rank mirror.
  EXPECT_EQ(lanc_norm[1][B1], A2);
  EXPECT_EQ(lanc_norm[4][B1], G1);
  EXPECT_EQ(lanc_norm[2][B1], B8);
  EXPECT_EQ(lanc_norm[6][B1], G8);
  EXPECT_EQ(lanc_norm[5][B1], A7);  // file mirror to g1, then reflection
  EXPECT_EQ(col_scamb[0], 0);
  EXPECT_EQ(col_scamb[8], 8);
  EXPECT_EQ(col_scamb[tbQ], tbq);
  EXPECT_EQ(col_scamb[tbp], tbP);
}

TEST_F(TabelleIndice, SetNumberingsInvertEachOther) {
  for (int i = 0; i < COPPIE_NORMALE; i++) {
    int a = Sq2Normal[i] & 63, b = Sq2Normal[i] >> 6;
    ASSERT_GT(a, b);
    ASSERT_EQ(STESSO2[a][b], i);
    ASSERT_EQ(STESSO2[b][a], i);
  }
  for (int i = 0; i < COPPIE_PEDONE; i++) {
    int a = Sq2Pawn[i] & 63, b = Sq2Pawn[i] >> 6;
    ASSERT_TRUE(a > b && b >= 8 && a <= 55);
    ASSERT_EQ(STESSO2[a - 8][b - 8], i);
  }
  for (int i = 0; i < TRIPLE_NORMALE; i++) {
    int a = quad_tre_normale[i] & 63, b = (quad_tre_normale[i] >> 6) & 63, c = quad_tre_normale[i] >> 12;
    ASSERT_TRUE(a > b && b > c);
    ASSERT_EQ(STESSO3[a][b][c], i);
    ASSERT_EQ(STESSO3[c][a][b], i);
  }
  for (int i = 0; i < TRIPLE_PEDONE; i++) {
    int a = quad_tre_pedone[i] & 63, b = (quad_tre_pedone[i] >> 6) & 63, c = quad_tre_pedone[i] >> 12;
    ASSERT_TRUE(a > b && b > c && c >= 8 && a <= 55);
    ASSERT_EQ(STESSO3[b - 8][a - 8][c - 8], i);
  }
  for (int i = 0; i < QUATTRO_NORMALE; i++) {
    int e = quad_quat_normale[i], a = e & 63, b = (e >> 6) & 63, c = (e >> 12) & 63, d = e >> 18;
    ASSERT_TRUE(a > b && b > c && c > d);
    ASSERT_EQ(STESSO4[a][b][c][d], i);
    ASSERT_EQ(STESSO4[d][b][a][c], i);
  }
  for (int i = 0; i < QUATTRO_PEDONE; i++) {
    int e = quad_quat_pedone[i], a = e & 63, b = (e >> 6) & 63, c = (e >> 12) & 63, d = e >> 18;
    ASSERT_TRUE(a > b && b > c && c > d && d >= 8 && a <= 55);
    ASSERT_EQ(STESSO4[a - 8][b - 8][c - 8][d - 8], i);
  }
}

// Ranges of a few shapes; one of each folding and the pawn variants.
TEST_F(TabelleIndice, ShapeOfABase) {
  const struct {
    const char* nome;
    uint64 m[4];
    uint64 pro;
  } casi[] = {
      {"", {1, 1, 1, 1}, 462},
      {"Q", {64, 1, 1, 1}, 64 * 462},
      {"P", {48, 1, 1, 1}, 48 * 1806},
      {"RR", {2016, 1, 1, 1}, 2016 * 462},
      {"PP", {1128, 1, 1, 1}, 1128 * 1806},
      {"PPP", {17296, 1, 1, 1}, 17296ULL * 1806},
      {"QQQQ", {635376, 1, 1, 1}, 635376ULL * 462},
      {"PPPP", {194580, 1, 1, 1}, 194580ULL * 1806},
      {"QRRR", {64, 41664, 1, 1}, 64ULL * 41664 * 462},
      {"RRrr", {2016, 1, 2016, 1}, 2016ULL * 2016 * 462},
      {"QRRq", {64, 2016, 1, 64}, 64ULL * 2016 * 64 * 462},
      {"Qpp", {64, 1128, 1, 1}, 64ULL * 1128 * 1806},
      {"QRBN", {64, 64, 64, 64}, 16777216ULL * 462},
  };
  for (auto& c : casi) {
    TarnoTotalBase T = {};
    TarnoTotal_forma(&T, c.nome);
    for (int i = 0; i < 4; i++) EXPECT_EQ(T.m[i], c.m[i]) << c.nome << " slot " << i;
    EXPECT_EQ(T.pro, c.pro) << c.nome;
    EXPECT_EQ(T.PawnMult * (T.PEDONE ? 1806 : 462), T.pro) << c.nome;
  }
}

// Every canonical base registered once for the whole suite.
class IndiceBasi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitTabelle();
    TarnoTotal_svuota();
    for (const std::string& n : NomiCanonici()) ASSERT_NE(AggiungiMuto(n.c_str()), nullptr) << n;
  }
  static void TearDownTestSuite() { TarnoTotal_svuota(); }
  static TarnoTotalBase* Base(const char* nome) { return &TABLE_TOTAL_BASES[TarnoTotal_scop(nome)]; }
};

TEST_F(IndiceBasi, CanonicalOrderingCarriesTheIdentityPermutation) {
  for (int i = 0; i < NUM_TOTAL_BASES; i++) {
    const TarnoTotalBase& T = TABLE_TOTAL_BASES[i];
    EXPECT_EQ(TotalBaseTable[T.p[0]][T.p[1]][T.p[2]][T.p[3]], i | 0xE4 << 16) << T.string;
  }
}

// Decoding a number and indexing the position gives the number back, for every
// number below pro of every shape (all of them for small bases, a sample of
// the large ones). The decoded men may stand on a king's square or share a
// square with a man of another type: such placements are numbered as well
// (their value byte says "no position"), so they round-trip like any other.
TEST_F(IndiceBasi, DecodeThenIndexRoundTrips) {
  std::mt19937_64 rng(12345);
  for (int b = 0; b < NUM_TOTAL_BASES; b++) {
    const TarnoTotalBase* T = &TABLE_TOTAL_BASES[b];
    std::vector<uint64> numeri;
    if (T->pro <= 100000) {
      for (uint64 n = 0; n < T->pro; n++) numeri.push_back(n);
    } else {
      numeri = {0, T->pro - 1, T->PawnMult - 1, T->PawnMult, T->pro - T->PawnMult};
      for (int i = 0; i < 1500; i++) numeri.push_back(rng() % T->pro);
    }
    for (uint64 n : numeri) {
      type_PiSq P = Decodifica(T, n);
      Indice r = Indicizza(P);
      ASSERT_TRUE(r.ok) << T->string << " " << n;
      ASSERT_EQ(r.tb, b) << T->string << " " << n;
      ASSERT_EQ(r.numero(T), n) << T->string;
      if (T->PEDONE) {
        ASSERT_EQ(r.dbl, ~0ULL) << T->string << " " << n;
      }
      if (r.dbl != ~0ULL) {
        // The twin decodes to the reflected placement, whose twin is n.
        ASSERT_LT(r.dbl, T->PawnMult);
        Indice t = Indicizza(Decodifica(T, (uint64)r.rf * T->PawnMult + r.dbl));
        ASSERT_TRUE(t.ok);
        ASSERT_EQ(t.ind, r.dbl) << T->string << " " << n;
        ASSERT_EQ(t.dbl, r.ind) << T->string << " " << n;
      }
    }
  }
}

// A random placement of base T's men with kings apart, White to move.
type_PiSq Casuale(const TarnoTotalBase* T, std::mt19937_64& rng) {
  for (;;) {
    type_PiSq P = {};
    uint64 occ = 0;
    auto libera = [&](int lo, int hi) {
      for (;;) {
        int s = lo + (int)(rng() % (hi - lo + 1));
        if (!(occ >> s & 1)) {
          occ |= 1ULL << s;
          return s;
        }
      }
    };
    P.wK = libera(0, 63);
    P.bK = libera(0, 63);
    if (std::abs(F(P.wK) - F(P.bK)) <= 1 && std::abs(R(P.wK) - R(P.bK)) <= 1) continue;
    for (int c = 0; c < 4; c++) {
      P.pi[c] = T->p[c];
      if (!T->p[c]) {
        P.sq[c] = rng() & 255;  // any value in an empty slot
        continue;
      }
      bool pd = T->p[c] == tbP || T->p[c] == tbp;
      P.sq[c] = pd ? libera(8, 55) : libera(0, 63);
      P.pedone |= pd;
    }
    P.wtm = 1;
    return P;
  }
}

type_PiSq Trasforma(type_PiSq P, const uint8* L) {
  for (int c = 0; c < 4; c++)
    if (P.pi[c]) P.sq[c] = L[P.sq[c]];
  P.wK = L[P.wK];
  P.bK = L[P.bK];
  return P;
}

// The same position with colours swapped and the board turned upside down.
type_PiSq ColoriScambiati(type_PiSq P) {
  P = Trasforma(P, lanc_vert);
  for (int c = 0; c < 4; c++) P.pi[c] = col_scamb[P.pi[c]];
  std::swap(P.wK, P.bK);
  P.wtm = !P.wtm;
  return P;
}

TEST_F(IndiceBasi, SamePositionDescribedDifferentlyGetsTheSameNumber) {
  std::mt19937_64 rng(777);
  for (int b = 0; b < NUM_TOTAL_BASES; b++) {
    const TarnoTotalBase* T = &TABLE_TOTAL_BASES[b];
    for (int i = 0; i < 40; i++) {
      type_PiSq P = Casuale(T, rng);
      Indice r = Indicizza(P);
      ASSERT_TRUE(r.ok) << T->string;
      ASSERT_EQ(r.tb, b);
      auto uguale = [&](const type_PiSq& Q, const char* cosa) {
        Indice s = Indicizza(Q);
        ASSERT_TRUE(s.ok) << T->string << " " << cosa;
        ASSERT_EQ(s.tb, b) << T->string << " " << cosa;
        ASSERT_EQ(s.rf, r.rf) << T->string << " " << cosa;
        // A diagonal-symmetric position may come out as either twin.
        ASSERT_TRUE(s.ind == r.ind || (r.dbl != ~0ULL && s.ind == r.dbl)) << T->string << " " << cosa;
      };
      // Men in any order of the slots (identical men swapped included).
      type_PiSq Q = P;
      int perm[4] = {0, 1, 2, 3};
      std::shuffle(perm, perm + 4, rng);
      for (int c = 0; c < 4; c++) Q.pi[c] = P.pi[perm[c]], Q.sq[c] = P.sq[perm[c]];
      uguale(Q, "slot order");
      uguale(ColoriScambiati(P), "colour swap");
      uguale(ColoriScambiati(Q), "colour swap, slot order");
      if (T->PEDONE) {
        uguale(Trasforma(P, lanc_oriz), "file mirror");
      } else {
        for (int u = 1; u < 8; u++) uguale(Trasforma(P, lanc_norm[u]), "symmetry");
      }
    }
  }
}

TEST_F(IndiceBasi, SpecificPlacements) {
  // KQK with White to move and the board turned over with Black to move.
  type_PiSq P = {{tbQ, 0, 0, 0}, {D1, 0, 0, 0}, E1, E8, 1, 0};
  type_PiSq Q = {{tbq, 0, 0, 0}, {D8, 0, 0, 0}, E1, E8, 0, 0};
  Indice a = Indicizza(P), b = Indicizza(Q);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.tb, TarnoTotal_scop("Q"));
  EXPECT_EQ(b.tb, a.tb);
  EXPECT_EQ(b.numero(Base("Q")), a.numero(Base("Q")));
  // Black to move overwrites pi with the colour-swapped codes.
  type_PiSq Q2 = Q;
  int tb, rf;
  uint64 ind;
  tot_ind_ott(&Q2, &tb, &ind, nullptr, &rf);
  EXPECT_EQ(Q2.pi[0], tbQ);

  // KPK, Black to move with a black pawn: base P with the board turned over;
  // White's king on the e-h files adds the file mirror.
  type_PiSq W = {{tbP, 0, 0, 0}, {B2, 0, 0, 0}, B3, G4, 1, 1};
  type_PiSq Bl = {{tbp, 0, 0, 0}, {B7, 0, 0, 0}, G5, B6, 0, 1};
  a = Indicizza(W);
  b = Indicizza(Bl);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(b.tb, TarnoTotal_scop("P"));
  EXPECT_EQ(b.ind, a.ind);
  EXPECT_EQ(b.rf, a.rf);
  EXPECT_EQ(b.dbl, ~0ULL);

  // Kings on one square or next to each other have no number.
  for (auto k : {std::pair{E4, E4}, std::pair{E4, F5}, std::pair{A1, B1}, std::pair{H8, G7}}) {
    type_PiSq K = {{tbR, 0, 0, 0}, {A8, 0, 0, 0}, (uint8)k.first, (uint8)k.second, 1, 0};
    EXPECT_FALSE(Indicizza(K).ok) << k.first << " " << k.second;
    K.pi[0] = tbP;
    K.sq[0] = A2;
    EXPECT_FALSE(Indicizza(K).ok) << k.first << " " << k.second;
  }
  // Unregistered material (a man with a king's code) and out-of-range input.
  type_PiSq X = {{tbK, 0, 0, 0}, {A8, 0, 0, 0}, E1, E8, 1, 0};
  EXPECT_FALSE(Indicizza(X).ok);
  X = {{tbQ, 0, 0, 0}, {64, 0, 0, 0}, E1, E8, 1, 0};
  EXPECT_FALSE(Indicizza(X).ok);
  X = {{200, 0, 0, 0}, {A8, 0, 0, 0}, E1, E8, 0, 0};
  EXPECT_FALSE(Indicizza(X).ok);
  X = {{tbQ, 0, 0, 0}, {A8, 0, 0, 0}, 70, E8, 1, 0};
  EXPECT_FALSE(Indicizza(X).ok);
  // A pawn on its first or last rank, and two rooks on one square.
  X = {{tbP, 0, 0, 0}, {C8, 0, 0, 0}, E1, G8, 1, 1};
  EXPECT_FALSE(Indicizza(X).ok);
  X = {{tbR, tbR, 0, 0}, {H8, H8, 0, 0}, A1, C1, 1, 0};
  EXPECT_FALSE(Indicizza(X).ok);
}

TEST_F(IndiceBasi, DiagonalTwin) {
  // Kings a1 and c3 on the diagonal, a rook on b1: its twin has the rook on a2.
  type_PiSq P = {{tbR, 0, 0, 0}, {B1, 0, 0, 0}, C3, A1, 1, 0};
  Indice a = Indicizza(P);
  ASSERT_TRUE(a.ok);
  ASSERT_NE(a.dbl, ~0ULL);
  EXPECT_NE(a.dbl, a.ind);
  type_PiSq Q = Trasforma(P, lanc_norm[1]);
  Indice b = Indicizza(Q);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.ind, a.dbl);
  EXPECT_EQ(b.dbl, a.ind);
  // A rook on the diagonal itself is its own twin.
  P.sq[0] = D4;
  a = Indicizza(P);
  EXPECT_EQ(a.dbl, a.ind);
  // Off the diagonal there is no twin; without Double nothing is written.
  P.wK = D1;
  EXPECT_EQ(Indicizza(P).dbl, ~0ULL);
  int tb, rf;
  uint64 ind;
  EXPECT_TRUE(tot_ind_ott(&P, &tb, &ind, nullptr, &rf));
}

}  // namespace
