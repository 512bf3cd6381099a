// Every base of a size, built in dependency order.
#include "Tarno_tutte.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "TarnoTotalBase.h"
#include "Tarno_build.h"

namespace {

constexpr char ALFABETO[] = "QRBNPqrbnp";

// Positions in the alphabet of the colour-swapped name, sorted: the letters of
// its canonical form.
std::vector<int> Scambiato(const std::vector<int>& a) {
  std::vector<int> b;
  for (int x : a) b.push_back((x + 5) % 10);
  std::sort(b.begin(), b.end());
  return b;
}

// Every non-decreasing sequence of k alphabet positions from `da` on, appended
// to `prefisso`.
void Combinazioni(int k, int da, std::vector<int>& prefisso, std::vector<std::vector<int>>& out) {
  if (k == 0) {
    out.push_back(prefisso);
    return;
  }
  for (int x = da; x < 10; x++) {
    prefisso.push_back(x);
    Combinazioni(k - 1, x, prefisso, out);
    prefisso.pop_back();
  }
}

std::string Nome(const std::vector<int>& a) {
  std::string s;
  for (int x : a) s += ALFABETO[x];
  return s;
}

bool Presente(const char* nome) { return TarnoTotal_scop(nome) != -1; }

}  // namespace

std::vector<std::string> tutte_le_basi(int uomini) {
  std::vector<std::string> nomi;
  for (int k = 0; k + 2 <= uomini; k++) {
    std::vector<std::vector<int>> tutte;
    std::vector<int> prefisso;
    Combinazioni(k, 0, prefisso, tutte);
    // One name per pair: the one whose letters come first in the alphabet
    // (QRr rather than Rqr, Q rather than q).
    std::vector<std::vector<int>> scelte;
    for (const auto& a : tutte)
      if (a <= Scambiato(a)) scelte.push_back(a);
    auto pedoni = [](const std::vector<int>& a) { return std::count(a.begin(), a.end(), 4) + std::count(a.begin(), a.end(), 9); };
    std::stable_sort(scelte.begin(), scelte.end(),
                     [&](const auto& a, const auto& b) { return pedoni(a) < pedoni(b); });
    for (const auto& a : scelte) nomi.push_back(Nome(a));
  }
  return nomi;
}

bool fare_tutte(int uomini) {
  int tutte = 0, fatte = 0, presenti = 0, fallite = 0;
  for (const std::string& nome : tutte_le_basi(uomini)) {
    char N[8] = {}, S[8] = {};
    std::snprintf(N, sizeof(N), "%s", nome.c_str());
    NOME_INVERSO(N, S);
    S[nome.size()] = 0;
    const bool simmetrico = nome == S;
    const int basi = simmetrico ? 1 : 2;
    tutte += basi;
    if (Presente(N) && Presente(S)) presenti += basi;
    else if (TotalBasePrepare(N, false)) fatte += basi;
    else fallite += basi;
  }
  std::printf("All bases of up to %d men: %d in all, %d built, %d already present, %d failed\n", uomini, tutte, fatte,
              presenti, fallite);
  std::fflush(stdout);
  return fallite == 0;
}
