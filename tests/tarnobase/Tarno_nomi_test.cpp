// Base names: canonical form, long to short names, colour swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "TarnoTotalBase.h"

namespace {

struct CasoNome {
  const char* in;
  const char* out;  // buffer after the call (long names: unchanged)
  // For a short name this counts the men kept: q0R stops at the 0 and gives 1. For a long one it
  // is the index of the second king, 3 in KQRKR and 1 in KK.
  int ritorno;
  // 1 when both sides have the same men in whatever order, as in KRQKQR; a name with no men left,
  // such as xQ, also gives 1.
  int simm;
};

TEST(NomeCanonico, ShortAndLongForms) {
  const CasoNome casi[] = {
      {"rRQ", "QRr", 3, 0},     {"Qq", "Qq", 2, 1},       {"RNrn", "RNrn", 4, 1},
      {"nRrN", "RNrn", 4, 1},   {"QRrq", "QRqr", 4, 1},   {"QQq", "QQq", 3, 0},
      {"", "", 0, 1},           {"0", "", 0, 1},          {"q0R", "q", 1, 0},
      {"xQ", "", 0, 1},         {"QRBNP", "QRBN", 4, 0},  {"nbrq", "qrbn", 4, 0},
      {"PpQq", "QPqp", 4, 1},   {"Rr", "Rr", 2, 1},       {"Rq", "Rq", 2, 0},
      {"pP", "Pp", 2, 1},       {"RRrr", "RRrr", 4, 1},   {"RRr", "RRr", 3, 0},
      {"KQRKR", "KQRKR", 3, 0}, {"KQKQ", "KQKQ", 2, 1},   {"KRQKQR", "KRQKQR", 3, 1},
      {"KK", "KK", 1, 1},       {"kqk", "kqk", 2, 0},     {"KQKR", "KQKR", 2, 0},
      {"KRQKRN", "KRQKRN", 3, 0},
  };
  for (const CasoNome& c : casi) {
    char A[20] = {};
    std::strcpy(A, c.in);
    int simm = 0;
    EXPECT_EQ(nome_canonico(A, &simm), c.ritorno) << c.in;
    EXPECT_STREQ(A, c.out) << c.in;
    EXPECT_EQ(simm, c.simm) << c.in;
  }
}

// A caller has to zero the flag first: QRr is not symmetric, yet the 1 set beforehand survives the
// call.
TEST(NomeCanonico, NeverClearsTheSymmetricFlag) {
  char A[8] = "QRr";
  int simm = 1;
  nome_canonico(A, &simm);
  EXPECT_EQ(simm, 1);
}

TEST(NomeCanonico, SortingIsIdempotent) {
  // Canonical form of every permutation of a name is the same and stays put.
  std::string base = "RNrp";
  // next_permutation only moves upward, so the loop reaches every ordering only if it starts from
  // the sorted string.
  std::sort(base.begin(), base.end());
  std::string primo;
  do {
    char A[8] = {};
    std::strcpy(A, base.c_str());
    int simm = 0;
    nome_canonico(A, &simm);
    if (primo.empty()) primo = A;
    EXPECT_EQ(primo, A);
    char B[8] = {};
    std::strcpy(B, A);
    nome_canonico(B, &simm);
    EXPECT_STREQ(A, B);
  } while (std::next_permutation(base.begin(), base.end()));
  EXPECT_EQ(primo, "RNrp");
}

TEST(UnWindows, LongToShort) {
  const char* casi[][2] = {{"KQRKR", "QRr"}, {"KKR", "r"},   {"kqkr", "Qr"},     {"KK", ""},
                           {"KQK", "Q"},     {"KRRKQ", "RRq"}, {"KQRKBN", "QRbn"}, {"KPKP", "Pp"}};
  for (auto& c : casi) {
    char A[16] = {};
    // Copying KQK overwrites four bytes and leaves an x in byte 4, so the zero check below fails
    // unless un_windows clears the tail itself.
    std::memset(A, 'x', sizeof(A) - 1);
    std::strcpy(A, c[0]);
    un_windows(A);
    EXPECT_STREQ(A, c[1]) << c[0];
    for (int i = (int)std::strlen(c[1]); i < 5; i++) EXPECT_EQ(A[i], 0) << c[0] << " byte " << i;
  }
}

// White's men go first again after the swap: QRr turns into qrR and comes out as Rqr.
TEST(NomeInverso, SwapsColoursAndCanonicalises) {
  const struct {
    const char* in;
    const char* out;
    int n;
  } casi[] = {{"QRr", "Rqr", 3}, {"Qq", "Qq", 2}, {"RNrn", "RNrn", 4}, {"P", "p", 1}, {"QQq", "Qqq", 3},
              {"Q0", "q", 1},    {"", "", 0}};
  for (auto& c : casi) {
    char O[5];
    EXPECT_EQ(NOME_INVERSO(c.in, O), c.n) << c.in;
    EXPECT_STREQ(O, c.out) << c.in;
  }
}

}  // namespace
