// The block cache, the open-file rule, offsets past 2^32 and registry limits.
#include <gtest/gtest.h>

#include <cstring>

#include "TarnoTotalBase.h"
#include "Tarno_cache.h"
#include "tarno_file_util.h"

namespace {

using namespace TarnoCache;

TEST_F(FileBasi, CacheSizes) {
  const struct {
    uint64 mb, a;
  } casi[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {64, 64}, {100, 64}, {1024, 1024}};
  for (auto& c : casi) {
    std::string out = Uscita([&] { SetTotalBaseCache(c.mb); });
    EXPECT_EQ(out, "TotalBaseCache is " + std::to_string(c.a) + "mb\n");
    EXPECT_EQ(TB_CACHE_COUNT, 4 * c.a);
    for (int w = 0; w < 4; w++) EXPECT_EQ(CACHE_INFO[w][TB_CACHE_COUNT - 1], VUOTO);
  }
  Uscita([] { SetTotalBaseCache(1); });
}

// With 16 pages, 17 distinct blocks cannot all stay: a second pass reads some
// again from the file, and every value is still right.
TEST_F(FileBasi, SeventeenBlocksThroughOneMegabyte) {
  ScriviBase(radice, "QR", Motivo);
  ASSERT_TRUE(Uscita([] { TarnoTotal_registro("KQRK"); }).find("Adding") != std::string::npos);
  TarnoTotalBase* T = Base("QR");
  ASSERT_NE(T, nullptr);
  ASSERT_EQ(TB_CACHE_COUNT, 4u);
  uint64 prima = blocchi_letti;
  for (int giro = 0; giro < 2; giro++)
    for (uint64 b = 0; b < 17; b++)
      for (uint64 i : {b * 65536, b * 65536 + 4321, b * 65536 + 65535})
        ASSERT_EQ(tot_valu(T, i), Motivo(i)) << giro << " " << b;
  uint64 letti = blocchi_letti - prima;
  EXPECT_GT(letti, 17u);
  EXPECT_LE(letti, 34u);
  // Repeating a read of a cached block costs nothing.
  uint64 ora = blocchi_letti;
  tot_valu(T, 16 * 65536 + 1);
  EXPECT_EQ(blocchi_letti, ora);
}

TEST_F(FileBasi, SlotsAndVictimWay) {
  ScriviBase(radice, "QR", Motivo);
  Uscita([] { TarnoTotal_registro("KQRK"); });
  TarnoTotalBase* T = Base("QR");
  T->num = 5;  // a base number that makes the slot hashes differ
  // Misses 1, 2, 3, 4 evict ways 1, 3, 0, 3.
  const int via[] = {1, 3, 0, 3};
  const uint32 molt[4][2] = {{321, 123}, {557, 179}, {409, 671}, {187, 773}};
  espul_conto = 0;
  for (uint32 B = 0; B < 4; B++) {
    tot_valu(T, B * 65536ULL);
    int w = via[B];
    uint32 s = (B * molt[w][0] + 5 * molt[w][1]) & 3;
    EXPECT_EQ(CACHE_INFO[w][s], B | 5ULL << 32) << B;
  }
}

TEST_F(FileBasi, SixtyFourthDataFileClosesTheOthers) {
  std::vector<std::string> nomi;
  for (const std::string& n : NomiCanonici())
    if (!n.empty() && n.size() <= 2 && nomi.size() < 64) nomi.push_back(n);
  ASSERT_EQ(nomi.size(), 64u);
  for (const std::string& n : nomi) ScriviBase(radice, n, [](uint64) { return (uint8)2; }, true);
  Uscita([&] {
    GetTotalBase((radice + "/3").c_str());
    GetTotalBase((radice + "/4").c_str());
  });
  ASSERT_EQ(NUM_TOTAL_BASES, 64);
  fc = 0;
  for (int i = 0; i < 64; i++) {
    ASSERT_EQ(tot_valu(&TABLE_TOTAL_BASES[i], 0), 2);
    ASSERT_EQ(ApertI(), i < 63 ? i + 1 : 1) << i;
    ASSERT_NE(TABLE_TOTAL_BASES[i].Fdata, nullptr);
  }
  // An earlier base's file was closed; reading another of its blocks opens it
  // again.
  int j = 0;
  while (TABLE_TOTAL_BASES[j].pro <= 65536) j++;
  ASSERT_LT(j, 63);
  TarnoTotalBase* T = &TABLE_TOTAL_BASES[j];
  ASSERT_EQ(T->Fdata, nullptr);
  ASSERT_EQ(tot_valu(T, 65536), 2);
  EXPECT_EQ(ApertI(), 2);
  // Removing a base closes its file and takes it out of the table.
  char corto[64];
  std::snprintf(corto, sizeof(corto), "%s", T->string);
  TarnoTotal_sott(T->string);
  EXPECT_EQ(T->Fdata, nullptr);
  EXPECT_EQ(TarnoTotal_scop(corto), -1);
  EXPECT_EQ(ApertI(), 1);
}

// Offsets past 2^32 on a sparse data file: only the blocks read hold data,
// the others are holes of the lengths the index gives them.
TEST_F(FileBasi, OffsetsWrapPast4GB) {
  TarnoTotalBase forma = {};
  TarnoTotal_forma(&forma, "QRBN");  // 64^4 * 462 positions, 118272 blocks
  const uint64 blocchi = (forma.pro + 65535) / 65536;
  ASSERT_EQ(blocchi, 118272u);
  const uint64 W = 65600;  // block W starts just past 2^32, W - 1 spans it
  std::map<uint64, std::vector<uint8>> veri;
  for (uint64 b : {W - 1, W, W + 1, blocchi - 1}) veri[b] = Comprimi(Motivo, b * 65536, 65536);
  std::vector<uint64> lun(blocchi);
  const uint64 prima = (1ULL << 32) - 100;  // bytes before block W - 1
  for (uint64 b = 0; b < W - 1; b++) lun[b] = prima / (W - 1) + (b < prima % (W - 1));
  for (uint64 b = W - 1; b < blocchi; b++) lun[b] = veri.count(b) ? veri[b].size() : 65536;
  std::vector<uint32> indici(blocchi + 1);
  std::vector<uint64> pieno(blocchi + 1);
  for (uint64 b = 0; b < blocchi; b++) {
    ASSERT_LE(lun[b], 65536u);
    pieno[b + 1] = pieno[b] + lun[b];
    indici[b + 1] = (uint32)pieno[b + 1];
  }
  ASSERT_EQ(pieno[W - 1], prima);
  ASSERT_GT(pieno[W], 1ULL << 32);
  std::string pd = Percorso(radice, "KQRBNK", false);
  ScriviFile(pd, {});
  int fd = open(pd.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (auto& [b, v] : veri) ASSERT_EQ(pwrite(fd, v.data(), v.size(), (off_t)pieno[b]), (ssize_t)v.size());
  ASSERT_EQ(ftruncate(fd, (off_t)pieno[blocchi]), 0);
  close(fd);
  ASSERT_TRUE(TarnoTotal_scrivi_indice(Percorso(radice, "KQRBNK", true).c_str(), indici.data(), blocchi + 1));

  std::string out = Uscita([] { EXPECT_TRUE(TarnoTotal_registro("KQRBNK")); });
  EXPECT_EQ(out, "Adding TarnoTotalBase #0 KQRBNK\n");
  TarnoTotalBase* T = Base("QRBN");
  ASSERT_NE(T, nullptr);
  EXPECT_EQ(T->supp_indice[0], W);
  for (int i = 1; i < 8; i++) EXPECT_EQ(T->supp_indice[i], 0xffffffffu);
  EXPECT_EQ(TarnoTotal_offset(T, W), pieno[W]);
  for (auto& [b, v] : veri)
    for (uint64 i : {b * 65536, b * 65536 + 777, b * 65536 + 65535}) ASSERT_EQ(tot_valu(T, i), Motivo(i)) << b;
  std::filesystem::remove(pd);
}

TEST_F(FileBasi, RegistryRefusesThe1025thBase) {
  std::vector<std::string> nomi = NomiCanonici();
  for (const std::string& n : nomi) ASSERT_NE(AggiungiMuto(n.c_str()), nullptr);
  // Removed bases keep their records; entering them afresh uses new ones.
  for (size_t i = 0; NUM_TOTAL_BASES < MAX_TOTAL_BASES; i++) {
    TarnoTotal_sott(nomi[i].c_str());
    ASSERT_NE(AggiungiMuto(nomi[i].c_str()), nullptr);
  }
  const char* ultimo = nomi[100].c_str();
  TarnoTotal_sott(ultimo);
  bool ok = true;
  std::string out = Uscita([&] { ok = TarnoTotal_add(&TABLE_TOTAL_BASES[0], ultimo); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, std::string("TarnoTotalBase registry full (1024 bases), ") + ultimo + " not added\n");
  out = Uscita([&] { ok = TarnoTotal_registro(ultimo); });
  EXPECT_FALSE(ok);
  EXPECT_NE(out.find("registry full"), std::string::npos);
  EXPECT_EQ(NUM_TOTAL_BASES, MAX_TOTAL_BASES);
  EXPECT_EQ(TarnoTotal_scop(ultimo), -1);
}

TEST_F(FileBasi, KingSlicePreload) {
  ScriviBase(radice, "QR", Motivo);
  Uscita([] { TarnoTotal_registro("KQRK"); });
  TarnoTotalBase* T = Base("QR");
  // Slice 20 (4096 positions each) lies in block 1.
  uint64 prima = blocchi_letti;
  re_fetta(T, 20);
  EXPECT_EQ(blocchi_letti, prima + 1);
  for (uint64 i = 20 * 4096; i < 21 * 4096; i += 97) ASSERT_EQ(tot_valu(T, i), Motivo(i));
  EXPECT_EQ(blocchi_letti, prima + 1);
}

}  // namespace
