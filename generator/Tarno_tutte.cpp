// Every base of a size, in dependency order.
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
