// Writing total-base files for the tests: a temporary base directory, blocks
// compressed with the block encoder and the index file.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TarnoTotalBase.h"
#include "Tarno_comp.h"
#include "tarno_test_util.h"

using Valore = std::function<uint8(uint64)>;

// A value pattern with runs and variety, avoiding the reserved bytes 251-254.
inline uint8 Motivo(uint64 i) { return (uint8)(((i / 37) * 31 + (i % 11)) % 9); }

// Long name of a canonical short name: KQRKR for QRr.
inline std::string NomeLungo(const std::string& corto) {
  std::string a = "K", b = "K";
  for (char c : corto) (std::isupper((unsigned char)c) ? a : b) += (char)std::toupper((unsigned char)c);
  return a + b;
}

// The compressed form of the values [da, da + n).
inline std::vector<uint8> Comprimi(const Valore& f, uint64 da, int n) {
  std::vector<uint8> A(compressa_bound(n));
  for (int i = 0; i < n; i++) A[i] = f(da + i);
  int lun = compressa(A.data(), n, 5);
  A.resize(lun);
  return A;
}

inline std::string Percorso(const std::string& radice, const std::string& lungo, bool indice) {
  int uomini = std::max<int>(3, (int)lungo.size());
  return radice + "/" + std::to_string(uomini) + "/" + (indice ? "iCOMP." : "COMP.") + lungo;
}

inline std::vector<uint8> LeggiFile(const std::string& p) {
  std::vector<uint8> v;
  if (FILE* F = std::fopen(p.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(F)) != EOF) v.push_back((uint8)c);
    std::fclose(F);
  }
  return v;
}

inline void ScriviFile(const std::string& p, const std::vector<uint8>& v) {
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  FILE* F = std::fopen(p.c_str(), "wb");
  ASSERT_NE(F, nullptr) << p;
  if (!v.empty()) std::fwrite(v.data(), 1, v.size(), F);
  std::fclose(F);
}

// Writes the index and data files of the base with short name `corto` under
// radice, with value f(i) at position number i. Blocks of one constant value
// are compressed once per length.
inline void ScriviBase(const std::string& radice, const std::string& corto, const Valore& f,
                       bool costante = false) {
  TarnoTotalBase T = {};
  TarnoTotal_forma(&T, corto.c_str());
  std::string lungo = NomeLungo(corto);
  std::vector<uint8> dati;
  std::vector<uint32> indici = {0};
  static std::map<std::pair<int, int>, std::vector<uint8>> memo;
  for (uint64 da = 0; da < T.pro; da += BLOCCO_POSIZIONI) {
    int n = (int)std::min<uint64>(BLOCCO_POSIZIONI, T.pro - da);
    std::vector<uint8> b;
    if (costante) {
      auto& m = memo[{f(0), n}];
      if (m.empty()) m = Comprimi(f, 0, n);
      b = m;
    } else {
      b = Comprimi(f, da, n);
    }
    dati.insert(dati.end(), b.begin(), b.end());
    indici.push_back((uint32)dati.size());
  }
  ScriviFile(Percorso(radice, lungo, false), dati);
  ASSERT_TRUE(TarnoTotal_scrivi_indice(Percorso(radice, lungo, true).c_str(), indici.data(), (uint32)indici.size()));
}

// A fresh base directory and registry for each test; the cache at 1 MB.
class FileBasi : public ::testing::Test {
 protected:
  std::string radice;
  void SetUp() override {
    InitTabelle();
    TarnoTotal_svuota();
    testing::internal::CaptureStdout();
    InitInitTotalBaseCache(1);
    testing::internal::GetCapturedStdout();
    char modello[] = "/tmp/tarnoXXXXXX";
    radice = mkdtemp(modello);
    std::snprintf(TOTAL_BASE_DIRECTORY, sizeof(TOTAL_BASE_DIRECTORY), "%s", radice.c_str());
  }
  void TearDown() override {
    TarnoTotal_svuota();
    std::filesystem::remove_all(radice);
  }
  // Runs f and returns what it printed.
  static std::string Uscita(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
  static TarnoTotalBase* Base(const char* nome) {
    int n = TarnoTotal_scop(nome);
    return n < 0 ? nullptr : &TABLE_TOTAL_BASES[n];
  }
  static int ApertI() {
    int n = 0;
    for (int i = 0; i < NUM_TOTAL_BASES; i++) n += TABLE_TOTAL_BASES[i].Fdata != nullptr;
    return n;
  }
};
