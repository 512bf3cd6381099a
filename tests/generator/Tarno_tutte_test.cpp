// The list --all works through: every base of up to N men exactly once, each
// after every base it depends on.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "TarnoTotalBase.h"
#include "Tarno_tutte.h"

namespace {

std::string Canonico(std::string nome) {
  char N[8] = {};
  std::snprintf(N, sizeof(N), "%s", nome.c_str());
  int simm = 0;
  nome_canonico(N, &simm);
  return N;
}

std::string Scambio(const std::string& nome) {
  char N[8] = {}, S[8] = {};
  std::snprintf(N, sizeof(N), "%s", nome.c_str());
  const int n = NOME_INVERSO(N, S);
  S[n] = 0;
  return S;
}

// The bases a base needs: each pawn promoted (to any piece of its side), each
// man taken.
std::vector<std::string> Dipendenze(const std::string& nome) {
  std::vector<std::string> d;
  for (size_t i = 0; i < nome.size(); i++) {
    if (nome[i] == 'P' || nome[i] == 'p')
      for (char c : std::string(nome[i] == 'P' ? "QRBN" : "qrbn")) {
        std::string x = nome;
        x[i] = c;
        d.push_back(Canonico(x));
      }
    d.push_back(Canonico(nome.substr(0, i) + nome.substr(i + 1)));
  }
  return d;
}

long long Binomiale(int n, int k) {
  long long r = 1;
  for (int i = 1; i <= k; i++) r = r * (n - k + i) / i;
  return r;
}

TEST(TutteLeBasi, EveryBaseOnceAfterItsDependencies) {
  for (int uomini = 3; uomini <= 5; uomini++) {
    const std::vector<std::string> nomi = tutte_le_basi(uomini);
    // Base (either side of a pair) -> place of its pair in the list.
    std::map<std::string, size_t> posto;
    for (size_t i = 0; i < nomi.size(); i++) {
      const std::string& n = nomi[i];
      EXPECT_EQ(Canonico(n), n);
      EXPECT_LE((int)n.size() + 2, uomini);
      EXPECT_EQ(posto.count(n), 0u) << uomini << ": " << n << " listed twice";
      posto.emplace(n, i);
      posto.emplace(Scambio(n), i);
    }
    // Every multiset of up to uomini - 2 letters from ten, once.
    long long attese = 0;
    for (int k = 0; k + 2 <= uomini; k++) attese += Binomiale(10 + k - 1, k);
    EXPECT_EQ((long long)posto.size(), attese) << uomini;
    EXPECT_EQ(nomi.front(), "");
    for (size_t i = 0; i < nomi.size(); i++)
      for (const std::string& b : {nomi[i], Scambio(nomi[i])})
        for (const std::string& d : Dipendenze(b)) {
          ASSERT_TRUE(posto.count(d)) << d;
          EXPECT_LT(posto[d], i) << uomini << ": " << b << " needs " << d;
        }
  }
}

}  // namespace
