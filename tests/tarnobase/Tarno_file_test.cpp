// Index and data files: registration, reading values back, damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "TarnoTotalBase.h"
#include "Tarno_cache.h"
#include "board.h"
#include "tarno_file_util.h"

namespace {

TEST_F(FileBasi, WrittenFilesReadBack) {
  // KK: one short block; KQK: one block; KPK: a full block and a short one.
  for (const char* n : {"", "Q", "P"}) ScriviBase(radice, n, Motivo);
  std::string out = Uscita([&] { GetTotalBase((radice + "/3").c_str()); });
  EXPECT_NE(out.find("Reading directory " + radice + "/3\n"), std::string::npos) << out;
  for (const char* l : {"KK", "KQK", "KPK"})
    EXPECT_NE(out.find(std::string(" ") + l + "\n"), std::string::npos) << out;
  EXPECT_EQ(NUM_TOTAL_BASES, 3);
  for (const char* n : {"", "Q", "P"}) {
    TarnoTotalBase* T = Base(n);
    ASSERT_NE(T, nullptr) << n;
    EXPECT_EQ(T->BLOCCO_PRO, 65536u);
    EXPECT_EQ(T->uBWT, 5u);
    EXPECT_EQ(T->num_indici, (T->pro + 65535) / 65536 + 1);
    for (uint64 i = 0; i < T->pro; i++) ASSERT_EQ(tot_valu(T, i), Motivo(i)) << n << " " << i;
    EXPECT_EQ(tot_valu(T, T->pro), 0);  // past the end: no value
    EXPECT_EQ(tot_valu(T, ~0ULL), 0);
  }
  // A probe through the index gives the value byte at its number.
  TarnoTotalBase* T = Base("P");
  std::mt19937_64 rng(5);
  for (int i = 0; i < 2000; i++) {
    uint64 n = rng() % T->pro;
    type_PiSq P = Decodifica(T, n);
    int v, rf;
    uint64 ind, dbl;
    EXPECT_EQ(fare_PQ(&P, &v, &ind, &dbl, &rf), Motivo(n) != 0);
    EXPECT_EQ(v, Motivo(n));
  }
}

TEST_F(FileBasi, LowerCaseEntriesAndRepeatedScans) {
  ScriviBase(radice, "Q", Motivo);
  // An icomp. entry in the root registers the base from its men directory.
  ScriviFile(radice + "/icomp.KQK", {});
  std::string out = Uscita([&] { GetTotalBase(radice.c_str()); });
  EXPECT_NE(out.find("Adding TarnoTotalBase #0 KQK\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("failed"), std::string::npos) << out;
  ASSERT_NE(Base("Q"), nullptr);
  EXPECT_EQ(tot_valu(Base("Q"), 1000), Motivo(1000));
  // Scanning again adds nothing and prints only the directory line.
  out = Uscita([&] {
    GetTotalBase(radice.c_str());
    GetTotalBase((radice + "/3").c_str());
  });
  EXPECT_EQ(out, "Reading directory " + radice + "\nReading directory " + radice + "/3\n");
  EXPECT_EQ(NUM_TOTAL_BASES, 1);
  EXPECT_FALSE(TarnoTotal_registro("KQK"));
  out = Uscita([&] { GetTotalBase((radice + "/nowhere").c_str()); });
  EXPECT_EQ(out, "Reading directory " + radice + "/nowhere\nDirectory " + radice + "/nowhere not found\n");
}

void Parola(std::vector<uint8>& v, size_t o, uint32 x) {
  if (v.size() < o + 4) v.resize(o + 4);
  for (int i = 0; i < 4; i++) v[o + i] = (uint8)(x >> (8 * i));
}

// Every damaged file set is refused with one line and leaves no usable entry.
TEST_F(FileBasi, DamagedFilesAreRefused) {
  const struct Caso {
    const char* nome;
    const char* corto;  // the base (KPK has 2 blocks, KQRK 29)
    std::function<void(std::vector<uint8>& indice, std::vector<uint8>& dati)> guasto;
    const char* messaggio;
    bool senza_indice, senza_dati;
  } casi[] = {
      {"no index file", "P", nullptr, "FOPEN failed ", true, false},
      {"no data file", "P", nullptr, "STAT failed ", false, true},
      {"wrong magic", "P", [](auto& i, auto&) { i[2] ^= 1; }, "DATA failed ", false, false},
      {"empty index", "P", [](auto& i, auto&) { i.clear(); }, "DATA failed ", false, false},
      {"header cut short", "P", [](auto& i, auto&) { i.resize(10); }, "header cut short", false, false},
      {"N too large", "P", [](auto& i, auto&) { Parola(i, 12, 0xffffffff); }, "offsets for", false, false},
      {"N too small", "P", [](auto& i, auto&) { Parola(i, 12, 2); }, "offsets for", false, false},
      {"offsets cut short", "P", [](auto& i, auto&) { i.resize(i.size() - 2); }, "offsets cut short", false, false},
      {"offsets out of order", "P",
       [](auto& i, auto&) {
         Parola(i, 20, 500);
         Parola(i, 24, 300);
       },
       "block 1 is", false, false},
      {"empty block", "P", [](auto& i, auto&) { Parola(i, 20, 0); }, "block 0 is 0 bytes", false, false},
      {"block longer than 64K", "P",
       [](auto& i, auto& d) {
         Parola(i, 20, 70000);
         Parola(i, 24, 70100);
         d.resize(70100);
       },
       "block 0 is 70000 bytes", false, false},
      {"nine wraps", "QR",
       [](auto& i, auto&) {
         for (int k = 1; k < 30; k++) Parola(i, 16 + 4 * k, k % 2 ? 100 : 0);
       },
       "more than 8 offset wraps", false, false},
      {"data file too short", "P", [](auto&, auto& d) { d.resize(d.size() - 1); }, "DATA damaged ", false, false},
      {"empty data file", "P", [](auto&, auto& d) { d.clear(); }, "blocks end at", false, false},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.nome);
    TarnoTotal_svuota();
    std::filesystem::remove_all(radice);
    ScriviBase(radice, c.corto, Motivo);
    std::string lungo = NomeLungo(c.corto);
    std::string pi = Percorso(radice, lungo, true), pd = Percorso(radice, lungo, false);
    std::vector<uint8> indice = LeggiFile(pi), dati = LeggiFile(pd);
    if (c.guasto) c.guasto(indice, dati);
    ScriviFile(pi, indice);
    ScriviFile(pd, dati);
    if (c.senza_indice) std::filesystem::remove(pi);
    if (c.senza_dati) std::filesystem::remove(pd);
    bool ok = true;
    std::string out = Uscita([&] { ok = TarnoTotal_registro(lungo.c_str()); });
    EXPECT_FALSE(ok);
    // The "Adding" line, then exactly one line about the failure.
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find(c.messaggio), std::string::npos) << out;
    EXPECT_NE(out.find(radice), std::string::npos) << out;
    EXPECT_EQ(TarnoTotal_scop(c.corto), -1);
    // No probe reaches the refused record.
    type_PiSq P = {{lettera_codice(c.corto[0]), lettera_codice(c.corto[1]), 0, 0}, {A2, B2, 0, 0}, E1, E8, 1,
                   c.corto[0] == 'P'};
    int v = 5, rf;
    uint64 ind;
    EXPECT_FALSE(fare_PQ(&P, &v, &ind, nullptr, &rf));
    EXPECT_EQ(v, 0);
  }
}

// A block whose bytes are damaged gives no value and one line per probe; the
// base and its other blocks stay in use.
TEST_F(FileBasi, DamagedBlockGivesNoValue) {
  ScriviBase(radice, "P", Motivo);
  std::string pd = Percorso(radice, "KPK", false);
  std::vector<uint8> buono = LeggiFile(pd);
  std::vector<uint8> indice = LeggiFile(Percorso(radice, "KPK", true));
  uint32 inizio1 = indice[20] | indice[21] << 8 | indice[22] << 16 | indice[23] << 24;
  std::mt19937_64 rng(99);
  const struct {
    const char* nome;
    std::function<void(std::vector<uint8>&)> guasto;
    bool sempre;  // the damage is always detected
  } casi[] = {
      {"zeros", [&](auto& d) { std::fill(d.begin() + inizio1, d.end(), 0); }, true},
      {"ones", [&](auto& d) { std::fill(d.begin() + inizio1, d.end(), 0xff); }, true},
      {"random bytes", [&](auto& d) { for (size_t i = inizio1; i < d.size(); i++) d[i] = rng(); }, false},
      {"random flips", [&](auto& d) { for (int k = 0; k < 8; k++) d[inizio1 + rng() % (d.size() - inizio1)] ^= 1 << (rng() % 8); }, false},
      {"primary index", [&](auto& d) { d[inizio1 + 3] = 0x7f; }, true},
  };
  for (auto& c : casi)
    for (int prova = 0; prova < (c.sempre ? 1 : 60); prova++) {
      SCOPED_TRACE(c.nome);
      TarnoTotal_svuota();
      std::vector<uint8> d = buono;
      c.guasto(d);
      ScriviFile(pd, d);
      ASSERT_TRUE(TarnoTotal_registro("KPK"));
      TarnoTotalBase* T = Base("P");
      int v = -1;
      std::string out = Uscita([&] { v = tot_valu(T, 65536 + 7); });
      if (out.empty()) {
        ASSERT_FALSE(c.sempre);  // decoded to a block of the right length
        continue;
      }
      EXPECT_EQ(v, 0);
      EXPECT_EQ(out, "TarnoTotalBase KPK: damaged block 1\n");
      EXPECT_EQ(Uscita([&] { tot_valu(T, 65536 + 8); }), out);  // not cached
      EXPECT_EQ(tot_valu(T, 7), Motivo(7));
      EXPECT_NE(Base("P"), nullptr);
    }
}

// A data file that cannot be read once registered takes the base out of use.
TEST_F(FileBasi, UnreadableDataFileWithdrawsTheBase) {
  const struct {
    const char* nome;
    std::function<void(const std::string&)> guasto;
    const char* messaggio;
  } casi[] = {
      {"truncated", [](const std::string& p) { std::filesystem::resize_file(p, 10); },
       "TarnoTotalBase KPK: cannot read block 1, base withdrawn\n"},
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }, "cannot open"},
  };
  for (auto& c : casi) {
    SCOPED_TRACE(c.nome);
    TarnoTotal_svuota();
    ScriviBase(radice, "P", Motivo);
    ASSERT_TRUE(TarnoTotal_registro("KPK"));
    TarnoTotalBase* T = Base("P");
    c.guasto(Percorso(radice, "KPK", false));
    std::string out = Uscita([&] { EXPECT_EQ(tot_valu(T, 65536 + 7), 0); });
    EXPECT_NE(out.find(c.messaggio), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(TarnoTotal_scop("P"), -1);
    EXPECT_EQ(T->Fdata, nullptr);
    EXPECT_EQ(Uscita([&] { EXPECT_EQ(tot_valu(T, 7), 0); }), "");
    // The base can be registered again once its files are whole.
    ScriviBase(radice, "P", Motivo);
    Uscita([&] { EXPECT_TRUE(TarnoTotal_registro("KPK")); });
    EXPECT_EQ(tot_valu(Base("P"), 65536 + 7), Motivo(65536 + 7));
  }
}

}  // namespace
