// Triple-base files: the token format read back position by position, the
// loader's edge cases, and damaged files refused with one line each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TarnoTripleBase.h"
#include "tarno_file_util.h"

namespace {

// A code table of n positions (two bits each) from a code function.
std::vector<uint8> Tabella(uint64 n, const std::function<int(uint64)>& f) {
  std::vector<uint8> t(n / 4 + 1, 0);
  for (uint64 i = 0; i < n; i++) t[i >> 2] |= (uint8)(f(i) << (2 * (i & 3)));
  return t;
}

// Codes from a list of runs (code, length); the last run takes the rest.
std::function<int(uint64)> DaRuns(std::vector<std::pair<int, uint64>> runs) {
  return [runs](uint64 i) {
    for (const auto& r : runs) {
      if (i < r.second) return r.first;
      i -= r.second;
    }
    return runs.back().first;
  };
}

// The file of base nome with codes f, states ordered by their counts.
std::vector<uint8> Codifica(const std::string& nome, const std::function<int(uint64)>& f) {
  const uint64 n = triple_posizioni(nome.c_str());
  sint32 C[4] = {0, 0, 0, 0};
  for (uint64 i = 0; i < n; i++) C[f(i)]++;
  uint8 w[4];
  triple_ordine(C, w);
  std::vector<uint8> t = Tabella(n, f);
  return triple_codifica(t.data(), n, w, nome.size() == 3 ? 64 : 16);
}

// The file name of a short name (QRr gives Kwqwrbr).
std::string FormaFile(const std::string& nome) {
  std::string f = "K";
  for (char c : nome) f += std::string(1, std::isupper((unsigned char)c) ? 'w' : 'b') + (char)std::tolower(c);
  return f;
}

class TripleFile : public ::testing::Test {
 protected:
  std::string radice;
  void SetUp() override {
    static bool tabelle = false;
    if (!tabelle) InitArrays(), InitTabelle(), READY_TRIPLE_BASE(), tabelle = true;
    CleanupTriple();
    char modello[] = "/tmp/tripleXXXXXX";
    radice = mkdtemp(modello);
    std::snprintf(TRIPLE_DIR, sizeof(TRIPLE_DIR), "%s", radice.c_str());
  }
  void TearDown() override {
    CleanupTriple();
    std::filesystem::remove_all(radice);
  }
  std::string Percorso(const std::string& nome) const {
    return radice + "/" + std::to_string(nome.size() + 2) + "/TRIPLE." + FormaFile(nome);
  }
  void Scrivi(const std::string& nome, const std::vector<uint8>& file) const { ScriviFile(Percorso(nome), file); }
  static std::string Uscita(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
  // Loads the directory of nome's men; returns what the loader printed.
  std::string Carica(int uomini) const {
    return Uscita([&] { GetTripleBase((radice + "/" + std::to_string(uomini)).c_str()); });
  }
  // Every position of a loaded base reads back its code.
  static void Rilegge(const std::string& nome, const std::function<int(uint64)>& f) {
    const TarnoTripleBase* T = cog_triple(nome.c_str());
    ASSERT_NE(T, nullptr) << nome;
    const uint64 n = triple_posizioni(nome.c_str());
    ASSERT_EQ((uint64)T->cnt, n);
    for (uint64 i = 0; i < n; i++) ASSERT_EQ(TarnoTriple_valu(T, i), f(i)) << nome << " position " << i;
    EXPECT_EQ(TarnoTriple_valu(T, n), 0);
    EXPECT_EQ(TarnoTriple_valu(T, ~0ULL), 0);
  }
};

// One small base written out byte by byte: header, index, a long first run,
// then a singleton folded into the run that follows it.
TEST_F(TripleFile, TokensOfASmallBase) {
  auto f = DaRuns({{2, 40}, {3, 1}, {2, 0}});
  const std::vector<uint8> file = Codifica("Q", f);
  const std::vector<uint8> atteso = {2, 3, 1, 0, 16, 0, 0, 0, 0x80, 0x73, 0, 0, 16, 0, 0, 0,  // header
                                     3, 0, 0, 0,                                                   // index
                                     0x88, 0x01, 0xb7, 0x9a, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(file, atteso);
  Scrivi("Q", file);
  EXPECT_EQ(Carica(3), "Reading directory " + radice + "/3\n");
  Rilegge("Q", f);
  const TarnoTripleBase* T = cog_triple("Q");
  EXPECT_EQ(T->bs, -1);  // one block: an index of length 2
  EXPECT_EQ(T->index, 1);
  EXPECT_EQ(T->prop_ind, 16);
}

// Runs placed so that tokens meet block ends in every way: a run of 32 or more
// whose first byte is a block's last byte, length bytes cut after the first
// one, data ending exactly on a block end, and singletons everywhere.
TEST_F(TripleFile, RunsAcrossBlockEndsReadBack) {
  const std::vector<std::vector<std::pair<int, uint64>>> casi = {
      // 15 one-byte tokens, then a long run starting on the block's last byte.
      {{1, 3}, {2, 4}, {1, 5}, {2, 6}, {1, 7}, {2, 8}, {1, 9}, {2, 10}, {1, 11}, {2, 12}, {1, 13}, {2, 14}, {1, 15},
       {2, 16}, {1, 17}, {3, 5000}, {1, 2}, {3, 0}},
      // 14 one-byte tokens, then a three-byte length cut after two bytes.
      {{1, 3}, {2, 4}, {1, 5}, {2, 6}, {1, 7}, {2, 8}, {1, 9}, {2, 10}, {1, 11}, {2, 12}, {1, 13}, {2, 14}, {1, 15},
       {2, 16}, {3, 20000}, {2, 1}, {1, 0}},
      // 13 one-byte tokens and a final three-byte token: the data end on the block end.
      {{1, 3}, {2, 4}, {1, 5}, {2, 6}, {1, 7}, {2, 8}, {1, 9}, {2, 10}, {1, 11}, {2, 12}, {1, 13}, {2, 14}, {1, 15},
       {3, 0}},
  };
  for (size_t k = 0; k < casi.size(); k++) {
    SCOPED_TRACE(k);
    CleanupTriple();
    auto f = DaRuns(casi[k]);
    const std::vector<uint8> file = Codifica("Q", f);
    Scrivi("Q", file);
    Carica(3);
    Rilegge("Q", f);
    const TarnoTripleBase* T = cog_triple("Q");
    if (k == 0) {
      // The first byte of the long run ends block 0: bit 7 set, nothing follows.
      EXPECT_EQ(T->data[15] & 0x80, 0x80);
      EXPECT_EQ((uint64)(T->ind[1] >> 2), 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 5000u);
    }
    if (k == 2) {
      ASSERT_EQ(T->nb, 2);
      for (int i = 16; i < 32; i++) EXPECT_EQ(T->data[i], 0) << "the appended block is all zeros";
      EXPECT_EQ(T->ind[1] >> 2, T->cnt);
    }
  }
  // Random codes with many singletons and runs of every size, in a base of
  // 16-byte blocks and in one of 64-byte blocks.
  std::mt19937_64 rng(11);
  for (const char* nome : {"Qr", "QQQ"}) {
    SCOPED_TRACE(nome);
    CleanupTriple();
    std::vector<std::pair<int, uint64>> runs;
    int c = 1;
    for (int i = 0; i < 30000; i++) {
      const int salto = 1 + (int)(rng() % 2);
      c = (c - 1 + salto) % 3 + 1;
      const uint64 r = rng() % 8;
      runs.push_back({c, r < 4 ? 1 : r < 6 ? 1 + rng() % 40 : 1 + rng() % 5000});
    }
    runs.push_back({c % 3 + 1, 0});
    auto f = DaRuns(runs);
    // The run list is long: look the codes up by position instead.
    const uint64 n = triple_posizioni(nome);
    std::vector<uint8> codici(n);
    for (uint64 i = 0, r = 0, resto = runs[0].second; i < n; i++) {
      while (r + 1 < runs.size() && resto == 0) resto = runs[++r].second;
      codici[i] = (uint8)runs[r].first;
      if (r + 1 < runs.size()) resto--;
    }
    auto g = [&](uint64 i) { return (int)codici[i]; };
    Scrivi(nome, Codifica(nome, g));
    Carica((int)std::strlen(nome) + 2);
    Rilegge(nome, g);
    EXPECT_GT(cog_triple(nome)->nb, 100);
  }
}

TEST_F(TripleFile, StatesFollowTheCountsWithTiesDrawWinLoss) {
  const struct {
    sint32 C[4];
    uint8 w[4];
  } casi[] = {
      {{0, 5, 9, 1}, {0, 2, 1, 3}}, {{0, 9, 5, 1}, {0, 1, 2, 3}}, {{0, 1, 5, 9}, {0, 3, 2, 1}},
      {{0, 4, 4, 4}, {0, 2, 1, 3}}, {{0, 7, 0, 7}, {0, 1, 3, 2}}, {{0, 0, 0, 3}, {0, 3, 2, 1}},
  };
  for (const auto& c : casi) {
    uint8 w[4];
    triple_ordine(c.C, w);
    EXPECT_EQ(std::vector<uint8>(w + 1, w + 4), std::vector<uint8>(c.w + 1, c.w + 4));
  }
}

TEST_F(TripleFile, SingleValuedBaseIsTwoBytesAndOwnsNothing) {
  Scrivi("Q", {1, 0});
  Scrivi("q", {3, 0});
  EXPECT_EQ(Carica(3).find("damaged"), std::string::npos);
  const TarnoTripleBase* T = cog_triple("Q");
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->data, nullptr);
  EXPECT_EQ(T->ind, nullptr);
  EXPECT_EQ(TarnoTriple_valu(T, 0), 1);
  EXPECT_EQ(TarnoTriple_valu(T, 1234567), 1);
  EXPECT_EQ(TarnoTriple_valu(cog_triple("q"), 99), 3);
  EXPECT_EQ(Uscita(triple_statistica), "2 TarnoTripleBases (1mb): 0 data 0+0 indici\n");
}

TEST_F(TripleFile, NamesRecordsAndRepeatedLoads) {
  const struct {
    const char* in;
    const char* out;  // null: not a file-form name
  } nomi[] = {{"Kwqwrbr", "QRr"}, {"Kwqbr", "Qr"}, {"kbp", "p"}, {"KWN", "N"}, {"Kwq1", nullptr}, {"Kxq", nullptr},
              {"Kwk", nullptr},    {"K", nullptr},    {"Kwqwrbrbp", nullptr}, {"Qr", nullptr}};
  for (const auto& n : nomi) {
    char b[16] = {};
    std::snprintf(b, sizeof(b), "%s", n.in);
    EXPECT_EQ(un_windows_triple(b), n.out != nullptr) << n.in;
    if (n.out) {
      EXPECT_STREQ(b, n.out) << n.in;
    }
  }

  auto f = [](uint64 i) { return (int)(1 + (i / 97) % 3); };
  Scrivi("Qr", Codifica("Qr", f));
  Scrivi("P", Codifica("P", f));
  // An entry in the top directory is opened in the directory of its men.
  ScriviFile(radice + "/TRIPLE.Kwqbr", {});
  std::string out = Uscita([&] {
    GetTripleBase(radice.c_str());
    GetTripleBase((radice + "/3").c_str());
    GetTripleBase((radice + "/4").c_str());
    GetTripleBase((radice + "/9").c_str());
  });
  EXPECT_EQ(out, "Reading directory " + radice + "\nReading directory " + radice + "/3\nReading directory " + radice +
                     "/4\nReading directory " + radice + "/9\nDirectory " + radice + "/9 not found\n");
  EXPECT_EQ(NUM_TRIPLE_BASES, 2) << "the same file met twice is loaded once";
  Rilegge("Qr", f);
  // Any order of the letters, record numbers and the six orders of the codes.
  EXPECT_EQ(cog_triple("rQ"), cog_triple("Qr"));
  EXPECT_EQ(cog_triple("0"), cog_triple("Qr"));
  EXPECT_EQ(cog_triple("1"), cog_triple("P"));
  EXPECT_EQ(cog_triple("2"), nullptr);
  EXPECT_EQ(cog_triple("Q"), nullptr);
  EXPECT_EQ(TRIPLE_BASE_TABLE[tbr][tbQ][0][0] & 0xffff, TRIPLE_BASE_TABLE[tbQ][tbr][0][0] & 0xffff);
  EXPECT_EQ(TRIPLE_BASE_TABLE[tbq][tbR][0][0], -1) << "the colours exchanged are another base";
  const std::string stat = Uscita(triple_statistica);
  // Loading afresh after a clean-up gives the same bases and the same figures.
  CleanupTriple();
  EXPECT_EQ(NUM_TRIPLE_BASES, 0);
  EXPECT_EQ(cog_triple("Qr"), nullptr);
  Carica(3);
  Carica(4);
  EXPECT_EQ(NUM_TRIPLE_BASES, 2);
  Rilegge("Qr", f);
  Rilegge("P", f);
  EXPECT_EQ(Uscita(triple_statistica), stat);
  // Only the file in the men directory counts: one in the top alone is missing.
  CleanupTriple();
  ScriviFile(radice + "/TRIPLE.Kwb", {1, 0});
  EXPECT_EQ(Uscita([&] { GetTripleBase(radice.c_str()); }),
            "Reading directory " + radice + "\nNo file " + radice + "/3/TRIPLE.Kwb\n");
  // A base withdrawn is no longer found; the others stay.
  Carica(4);
  Carica(3);
  triple_ritira("rQ");
  EXPECT_EQ(cog_triple("Qr"), nullptr);
  Rilegge("P", f);
}

// Damaged files: each refused with one line naming it and the reason, while
// the intact base beside it loads.
TEST_F(TripleFile, DamagedFilesAreRefused) {
  // Short runs and long ones, so that tokens of one byte and of several occur.
  std::mt19937_64 rng(7);
  std::vector<uint8> codici(triple_posizioni("P"));
  for (size_t i = 0, c = 1; i < codici.size(); c = c % 3 + 1) {
    const size_t lun = rng() % 4 ? 1 + rng() % 3 : 40 + rng() % 300;
    for (size_t k = 0; k < lun && i < codici.size(); k++) codici[i++] = (uint8)c;
  }
  auto f = [&](uint64 i) { return (int)codici[i]; };
  const std::vector<uint8> buono = Codifica("P", f);
  ASSERT_GT(buono.size(), 400u);
  const uint32 nb = (buono[4] | buono[5] << 8 | buono[6] << 16 | (uint32)buono[7] << 24) / 16;
  const size_t dati = 16 + 4 * nb;
  auto parola = [](std::vector<uint8>& v, size_t o, uint32 x) {
    for (int i = 0; i < 4; i++) v[o + i] = (uint8)(x >> (8 * i));
  };
  auto leggi = [](const std::vector<uint8>& v, size_t o) {
    return (uint32)v[o] | (uint32)v[o + 1] << 8 | (uint32)v[o + 2] << 16 | (uint32)v[o + 3] << 24;
  };
  // In a block whose last token is whole, the first token of one byte (not a
  // singleton, length 2 or more) and the first of several bytes.
  size_t lungo = 0, corto = 0;
  for (uint32 j = 0; j < nb && (!lungo || !corto); j++) {
    const uint8* b = &buono[dati + 16 * j];
    int taglio;
    triple_blocco(b, 16, 1, [](int, uint64, bool, int) { return true; }, &taglio);
    if (taglio) continue;
    for (int i = 0; i < 16;) {
      const int inizio = i;
      while (b[i++] & 0x80) {}
      if (i - inizio == 1 && !corto && !(b[inizio] & 0x20) && (b[inizio] & 31) >= 2) corto = dati + 16 * j + inizio;
      if (i - inizio > 1 && !lungo) lungo = dati + 16 * j + inizio;
    }
  }
  ASSERT_TRUE(lungo && corto);
  using Danno = std::function<void(std::vector<uint8>&)>;
  const struct {
    const char* cosa;
    Danno danno;
    const char* motivo;
  } danni[] = {
      {"value code 4", [](auto& v) { v[0] = 4; }, "value code 4 of state 1 is not 1 to 3"},
      {"value codes repeated", [](auto& v) { v[2] = v[1]; }, "are not 1, 2, 3 in some order"},
      {"value code 0 for state 3", [](auto& v) { v[2] = 0; }, "are not 1, 2, 3 in some order"},
      {"reserved byte", [](auto& v) { v[3] = 1; }, "reserved header bytes are not 0"},
      {"reserved word", [](auto& v) { v[15] = 2; }, "reserved header bytes are not 0"},
      {"block size of three men", [](auto& v) { v[12] = 64; }, "block size 64, a base of 3 men has 16"},
      {"data length not whole blocks", [&](auto& v) { parola(v, 4, leggi(v, 4) + 1); }, "not a multiple of the block size"},
      {"no data", [&](auto& v) { parola(v, 4, 0); }, "token data of 0 bytes"},
      {"data length too long", [&](auto& v) { parola(v, 4, leggi(v, 4) + 16); }, "header, index and data make"},
      {"position count", [&](auto& v) { parola(v, 8, leggi(v, 8) + 1); }, "86689 positions, the material has 86688"},
      {"cut by one byte", [](auto& v) { v.pop_back(); }, "header, index and data make"},
      {"cut in the index", [&](auto& v) { v.resize(dati - 2); }, "header, index and data make"},
      {"cut in the header", [](auto& v) { v.resize(9); }, "shorter than the header"},
      {"one byte", [](auto& v) { v.resize(1); }, "1 bytes, shorter than any triple base"},
      {"empty", [](auto& v) { v.clear(); }, "0 bytes, shorter than any triple base"},
      {"a byte too many", [](auto& v) { v.push_back(0); }, "header, index and data make"},
      {"single value with a third byte", [](auto& v) { v = {1, 0, 0}; }, "a base of a single value has 2 bytes, the file has 3"},
      {"index not from 0", [&](auto& v) { parola(v, 16, leggi(v, 16) + 4); }, "the block index starts at position 1, not 0"},
      {"index entry code 0", [&](auto& v) { parola(v, 20, leggi(v, 20) & ~3u); }, "block index entry 1 has value code 0"},
      {"index out of order", [&](auto& v) {
         const uint32 a = leggi(v, 24), b = leggi(v, 28);
         parola(v, 24, b);
         parola(v, 28, a);
       }, "block index entry 3 (position"},
      {"index beyond the base", [&](auto& v) { parola(v, dati - 4, 86689u << 2 | 1); }, "is out of order"},
      {"index position moved", [&](auto& v) { parola(v, 24, leggi(v, 24) + 8); }, "runs of"},
      {"index state changed", [&](auto& v) {
         const uint32 e = leggi(v, 24);
         parola(v, 24, (e & ~3u) | ((e & 3) % 3 + 1));
       }, "the next block starts with"},
      {"flipped length bit", [&](auto& v) { v[corto] ^= 0x01; }, "runs of"},
      {"flipped continuation", [&](auto& v) { v[lungo + 1] ^= 0x10; }, "runs of"},
      {"flipped singleton bit", [&](auto& v) { v[corto] ^= 0x20; }, "runs of"},
  };
  for (const auto& d : danni) {
    SCOPED_TRACE(d.cosa);
    CleanupTriple();
    std::vector<uint8> v = buono;
    d.danno(v);
    Scrivi("P", v);
    Scrivi("Q", {1, 0});
    const std::string out = Carica(3);
    const std::string riga = "TRIPLE damaged " + Percorso("P") + ": ";
    EXPECT_EQ(out.rfind("Reading directory " + radice + "/3\n" + riga, 0), 0u) << out;
    EXPECT_NE(out.find(d.motivo), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_EQ(cog_triple("P"), nullptr);
    ASSERT_NE(cog_triple("Q"), nullptr);
    EXPECT_EQ(NUM_TRIPLE_BASES, 1);
  }
  // The intact file itself loads.
  CleanupTriple();
  Scrivi("P", buono);
  EXPECT_EQ(Carica(3), "Reading directory " + radice + "/3\n");
  Rilegge("P", f);
}

// The lookup stays inside its block and index whatever the record holds.
TEST_F(TripleFile, LookupOfGarbageStaysInItsBuffers) {
  std::mt19937_64 rng(3);
  for (int prova = 0; prova < 200; prova++) {
    TarnoTripleBase T = {};
    T.prop_ind = prova % 2 ? 64 : 16;
    T.nb = 1 + (int)(rng() % 9);
    T.cnt = 1 + (sint32)(rng() % 100000);
    int lun = 2;
    while (lun <= T.nb) lun *= 2;
    std::vector<sint32> ind(lun, T.cnt << 2);
    for (int j = 0; j < T.nb; j++) ind[j] = (sint32)rng();
    std::vector<uint8> data((size_t)T.nb * T.prop_ind);
    for (uint8& b : data) b = (uint8)rng();
    T.ind = ind.data();
    T.data = data.data();
    T.index = lun - 1;
    for (int s = 1; s <= 3; s++) T.w[s] = (uint8)s, T.wi[s] = (uint8)s;
    for (int i = 0; i < 300; i++) {
      const int v = TarnoTriple_valu(&T, rng() % (T.cnt + 5));
      EXPECT_TRUE(v >= 0 && v <= 3);
    }
  }
}

}  // namespace
