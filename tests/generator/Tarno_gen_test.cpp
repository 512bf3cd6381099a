// The generator's machinery in process: decoding of position numbers, the
// quiet-move count, and a build whose late losses go through the SUPP file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Tarno_build.h"
#include "Tarno_calcolo.h"
#include "Tarno_gen.h"
#include "Tarno_mfa.h"
#include "Tarno_verifica.h"
#include "common_tarnogen.h"

namespace {

class Generatore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool fatto = false;
    if (!fatto) tarnogen_iniz();
    fatto = true;
  }
  void SetUp() override { TarnoTotal_svuota(); }
  static TarnoTotalBase* Aggiungi(const char* nome) {
    TarnoTotalBase* T = &TABLE_TOTAL_BASES[NUM_TOTAL_BASES];
    EXPECT_TRUE(TarnoTotal_add(T, nome)) << nome;
    return T;
  }
  // Registers a pair afresh: base c[0] and, where it has one, its other side
  // c[1]. Answers the first base, and the other side in *T2.
  static TarnoTotalBase* Coppia(const char* const (&c)[2], TarnoTotalBase** T2) {
    TarnoTotal_svuota();
    TarnoTotalBase* T1 = Aggiungi(c[0]);
    if (c[1]) Aggiungi(c[1]);
    *T2 = altra_base(T1);
    return T1;
  }
};

// Decoding a number and indexing the colour-swapped position in the other base
// gives back the number FORZA_POS computed incrementally.
TEST_F(Generatore, DecodedPositionIndexesBackInTheOtherBase) {
  const char* coppie[][2] = {{"Rb", "Br"}, {"RR", "rr"}, {"Pp", nullptr}, {"QBn", "Nqb"}, {"PPp", "Ppp"}, {"RRRR", "rrrr"}};
  for (auto& c : coppie) {
    TarnoTotalBase* T2;
    TarnoTotalBase* T1 = Coppia(c, &T2);
    ASSERT_NE(T2, nullptr);
    int gemelli = 0;
    // One record serves every decoding, from either base in turn, as in a pass.
    tipo_fPOS F;
    for (uint64 n = 0; n < T1->pro; n += 1 + T1->pro / 20011) {
      FORZA_POS(T2, n % T2->pro, &F);
      FORZA_POS(T1, n, &F);
      type_PiSq Q;
      bool sovrapposti = false;
      uint64 occ = SqSet[F.wK] | SqSet[F.bK];
      for (int i = 0; i < 4; i++) {
        Q.pi[i] = F.pi[i];
        Q.sq[i] = F.sq[i];
        if (!F.pi[i]) continue;
        sovrapposti |= (occ & SqSet[F.sq[i]]) != 0;
        occ |= SqSet[F.sq[i]];
      }
      if (sovrapposti) continue;
      Q.wK = F.wK;
      Q.bK = F.bK;
      Q.wtm = 1;
      Q.pedone = T1->PEDONE;
      uint64 ind, Double;
      int rf;
      ASSERT_TRUE(ott_indice(&Q, &ind, &Double, &rf)) << c[0] << " " << n;
      const bool pari = ind == F.ind && (uint64)rf == F.re_fetta;
      const bool gemello = Double == F.ind && (uint64)rf == F.re_fetta;
      EXPECT_TRUE(pari || gemello) << c[0] << " " << n;
      EXPECT_EQ(F.re_fetta_molt, F.re_fetta * T2->PawnMult);
      gemelli += F.Double != ~0ULL;
    }
    if (!T1->PEDONE) {
      EXPECT_GT(gemelli, 0) << c[0];
    }
  }
}

// Collects the (slice, number) pairs an un-move generator hands over.
void Raccogli(uint64 slice, uint64 number, TarnoTotalBase*, TarnoTotalBase*, FiloGen* f) {
  f->richieste.push_back(slice << 32 | number);
}

// The king un-moves of a decoded position get their numbers from the decoded
// number (and its reflection); they are the numbers the full index gives the
// position after the un-move, twin included, in the same order, for pawnless
// and pawn pairs, kings on and off the diagonal, and symmetric pairs.
TEST_F(Generatore, KingUnmovesKeepTheNumbersOfTheFullIndex) {
  const char* coppie[][2] = {{"Rb", "Br"}, {"QBn", "Nqb"}, {"Rr", nullptr}, {"RRp", "Prr"}, {"PPp", "Ppp"},
                             {"Pp", nullptr}};
  for (auto& c : coppie) {
    TarnoTotalBase* T2;
    TarnoTotalBase* T1 = Coppia(c, &T2);
    ASSERT_NE(T2, nullptr);
    const int simm = T1 == T2;
    int riflessi = 0;
    FiloGen filo;
    for (uint64 n = 0; n < T1->pro; n += 1 + T1->pro / 30011) {
      tipo_fPOS F;
      F.filo = &filo;
      FORZA_POS(T1, n, &F);
      const uint64 bersagli = AttK[F.wK] & ~F.Occupied & ~AttK[F.bK];
      filo.richieste.clear();
      iMOSSA_RE(bersagli, &F, T1, T2, simm, Raccogli);
      std::vector<uint64> attese;
      for (uint64 t = bersagli; t; BitClear(t)) {
        const int b = BSF(t);
        if (simm && !AMMET[F.wK][b]) continue;
        type_PiSq Q;
        for (int i = 0; i < 4; i++) Q.pi[i] = F.pi[i], Q.sq[i] = F.sq[i];
        Q.wK = (uint8)b;
        Q.bK = F.bK;
        Q.wtm = 1;
        Q.pedone = T2->PEDONE;
        uint64 ind, Double;
        int rf;
        if (!ott_indice(&Q, &ind, &Double, &rf)) continue;
        attese.push_back((uint64)rf << 32 | ind);
        if (Double != ~0ULL && !(simm && Double == ind)) attese.push_back((uint64)rf << 32 | Double);
        riflessi += ind != F.ind;
      }
      ASSERT_EQ(filo.richieste, attese) << c[0] << " " << n;
    }
    if (!T1->PEDONE) {
      EXPECT_GT(riflessi, 0) << c[0];
    }
  }
}

TEST_F(Generatore, QuietMoveCount) {
  typeDYNAMIC pila[8] = {};
  typePOS P;
  std::memset(&P, 0, sizeof(P));
  P.DYN = P.DYN_ROOT = pila;
  struct Caso {
    uint8 pi[4], sq[4];
    int wK, bK;
    uint32 conto;
    uint64 ep;
    uint64 scacchi;  // the checkers left in DYN
  };
  const Caso casi[] = {
      // King e1 alone against king e8: five steps.
      {{0, 0, 0, 0}, {0, 0, 0, 0}, E1, E8, 5, 0, 0},
      // Pawn e2 pushes once or twice; the king has its five steps less e2.
      {{tbP, 0, 0, 0}, {E2, 0, 0, 0}, E1, E8, 4 + 2, SqSet[E4], 0},
      // King a1, rook b1 pinned by the rook h1: the rook keeps to c1 .. g1, the
      // king has a2 and b2.
      {{tbR, tbr, 0, 0}, {B1, H1, 0, 0}, A1, H8, 2 + 5, 0, 0},
      // The pawn d2 checks: the king steps to d1, f1, e2 or f2.
      {{tbp, 0, 0, 0}, {D2, 0, 0, 0}, E1, H8, 4, 0, SqSet[D2]},
      // The queen h4 checks along the diagonal: the knight e4 may block on f2
      // or g3, the king goes to d1, f1, d2 or e2 (f2 stays on the diagonal).
      {{tbN, tbq, 0, 0}, {E4, H4, 0, 0}, E1, A8, 4 + 2, 0, SqSet[H4]},
      // Three checkers: impossible.
      {{tbr, tbb, tbn, 0}, {E5, B4, F3, 0}, E1, H8, 0, ~0ULL, SqSet[E5] | SqSet[B4] | SqSet[F3]},
  };
  for (const Caso& c : casi) {
    pos_imposta(&P, c.pi, c.sq, c.wK, c.bK, 1);
    uint64 ep;
    EXPECT_EQ(CountWhite(&P, &ep), c.conto) << c.wK;
    EXPECT_EQ(ep, c.ep) << c.wK;
    EXPECT_EQ(P.DYN->wKcheck, c.scacchi) << c.wK;
  }
}

// With the SUPP threshold lowered to iteration 4, KQK's late losses pass through
// the SUPP file, in memory and on disk (where the decrement worker writes it);
// the files equal those of an ordinary build, the values pass the verifier and
// no work file stays behind.
TEST_F(Generatore, LateLossesThroughTheSuppFile) {
  Cartella normale;
  ASSERT_EQ(Tarnogen(normale.path(), {"--mem", "--recurse", "Q"}).status, 0);
  for (uint8 memoria : {1, 0}) {
    Cartella supp;
    TarnoTotal_svuota();
    char prima[4096];
    ASSERT_TRUE(getcwd(prima, sizeof(prima)));
    ASSERT_EQ(chdir(supp.path().c_str()), 0);
    MEMORIA = memoria;
    ITERAZIONE_SUPP = 4;
    const bool ok = TotalBasePrepare("Q", true);
    ITERAZIONE_SUPP = 115;
    MEMORIA = 1;
    const EsitoVerifica e = tarno_verifica_conta("Q", 2);
    ASSERT_EQ(chdir(prima), 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(e.errori, 0u);
    EXPECT_GT(e.posizioni, 0u);
    EXPECT_TRUE(Contenuti(supp.path() + "/TarnoTotalBase/3") == Contenuti(normale.path() + "/TarnoTotalBase/3"))
        << "memoria " << (int)memoria;
  }
}

// One stored value changed, of each kind, and --verify names that position:
// wrong distances, wins, draws and losses swapped, an impossible position given
// a value and a real one taken away, in bases with and without pawns.
TEST_F(Generatore, VerifyNamesAChangedValue) {
  Cartella pulita;
  ASSERT_EQ(Tarnogen(pulita.path(), {"--mem", "--recurse", "Q", "P"}).status, 0);
  struct Caso {
    const char* nome;  // what --verify is given
    const char* base;  // the base changed
    int da, a;         // a position with value da (the middle one) gets value a
  };
  const Caso casi[] = {{"Q", "KKQ", 7, 8}, {"Q", "KKQ", 7, 6}, {"Q", "KKQ", 5, 2}, {"Q", "KKQ", 2, 3},
                       {"Q", "KKQ", 3, 4}, {"Q", "KKQ", 0, 2}, {"Q", "KQK", 1, 2}, {"Q", "KQK", 1, 0},
                       {"P", "KPK", 1, 2}, {"P", "KPK", 2, 1}, {"P", "KKP", 4, 5}, {"P", "KKP", 2, 3}};
  char prima[4096];
  ASSERT_TRUE(getcwd(prima, sizeof(prima)));
  for (const Caso& c : casi) {
    Cartella d;
    std::filesystem::copy(pulita.path() + "/TarnoTotalBase", d.path() + "/TarnoTotalBase",
                          std::filesystem::copy_options::recursive);
    ASSERT_EQ(chdir(d.path().c_str()), 0);
    TarnoTotal_svuota();
    ASSERT_TRUE(TarnoTotal_registro(c.base)) << c.base;
    TarnoTotalBase* T = &TABLE_TOTAL_BASES[NUM_TOTAL_BASES - 1];
    std::vector<uint8> V(T->pro);
    std::vector<uint64> con;
    for (uint64 n = 0; n < T->pro; n++)
      if ((V[n] = (uint8)tot_valu(T, n)) == c.da) con.push_back(n);
    ASSERT_FALSE(con.empty()) << c.base << " " << c.da;
    const uint64 n = con[con.size() / 2];
    V[n] = (uint8)c.a;
    ASSERT_TRUE(scrivi_base(T, V.data()) && pubblica_base(T));
    TarnoTotal_svuota();
    ASSERT_EQ(chdir(prima), 0);
    // Every other check lets the pages of the bases probed go at every round.
    const bool svuota = ((&c - casi) & 1) != 0;
    if (svuota) setenv("TARNOGEN_READER_LIMIT", "0", 1);
    ProcessResult r = Tarnogen(d.path(), {"--verify", c.nome});
    if (svuota) unsetenv("TARNOGEN_READER_LIMIT");
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string riga = "Mismatch " + std::string(c.base) + " #" + std::to_string(n) + ": value " + std::to_string(c.a);
    EXPECT_NE(r.out.find(riga), std::string::npos) << riga << "\n" << r.out;
  }
}

}  // namespace
