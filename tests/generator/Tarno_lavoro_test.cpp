// Slices of the disk mode's work files written and read back in process: raw
// when coding would not shrink them, coded otherwise, for slice sizes that are
// and are not multiples of 8 positions.
#include <gtest/gtest.h>

#include <random>

#include "Tarno_lavoro.h"
#include "common_tarnogen.h"

namespace {

struct Forma {
  uint64 PawnMult;
  const char* perche;
};

// Names the case in test listings (the default shows the pointer's bytes).
void PrintTo(const Forma& f, std::ostream* o) { *o << f.PawnMult << " positions, " << f.perche; }

class SliceFiles : public ::testing::TestWithParam<Forma> {};

TEST_P(SliceFiles, ComeBackUnchangedRawOrCoded) {
  Cartella c;
  static TarnoTotalBase T;
  T = TarnoTotalBase{};
  std::snprintf(T.DIR_NOME, sizeof(T.DIR_NOME), "%s/", c.path().c_str());
  std::snprintf(T.string, sizeof(T.string), "KTEST");
  T.PawnMult = GetParam().PawnMult;
  T.PawnMult8 = (T.PawnMult + 7) / 8;
  disco_crea(&T);
  std::mt19937_64 g(T.PawnMult);
  const uint64 n = T.PawnMult, n8 = T.PawnMult8;
  // Bits: random (does not shrink), sparse, empty; bytes: random counters and
  // states, long runs. The last bit byte keeps its unused high bits clear.
  std::vector<std::vector<uint8>> bits(3, std::vector<uint8>(n8, 0)), byte(2, std::vector<uint8>(n));
  for (uint64 i = 0; i < n; i++) {
    if (g() & 1) bits[0][i >> 3] |= (uint8)(1 << (i & 7));
    if (g() % 97 == 0) bits[1][i >> 3] |= (uint8)(1 << (i & 7));
    byte[0][i] = (uint8)(1 + g() % 245);
    byte[1][i] = (uint8)(i % 5000 < 4000 ? 127 : 130 + (i / 5000) % 7);
  }
  Appunti W;
  for (size_t k = 0; k < bits.size(); k++) DISCO_FWRITE2(&T, VITT, k, bits[k].data(), W);
  for (size_t k = 0; k < byte.size(); k++) DISCO_FWRITE1(&T, k, byte[k].data(), W);
  if (n8 > 256) {
    EXPECT_EQ((uint64)T.vit_pro[0], n8) << "random bits are stored raw";
    EXPECT_LT((uint64)T.vit_pro[1], n8);
  }
  // Random work bytes code to more than they are when the slice is small (the
  // code table outweighs the saving): such a slice is stored raw.
  for (size_t k = 0; k < byte.size(); k++) EXPECT_LE((uint64)T.rima_pro[k], n) << k;
  if (n >= 1024 && n < 8192) {
    EXPECT_EQ((uint64)T.rima_pro[0], n) << "random bytes are stored raw";
  }
  if (n >= 1024) {
    EXPECT_LT((uint64)T.rima_pro[1], n);
  }
  std::vector<uint8> letto(n);
  for (size_t k = 0; k < bits.size(); k++) {
    std::fill(letto.begin(), letto.end(), 0xAA);
    DISCO_FREAD2(&T, VITT, k, letto.data());
    EXPECT_TRUE(std::equal(bits[k].begin(), bits[k].end(), letto.begin())) << "bits " << k;
  }
  for (size_t k = 0; k < byte.size(); k++) {
    DISCO_FREAD1(&T, k, letto.data());
    EXPECT_TRUE(letto == byte[k]) << "bytes " << k;
  }
  for (int k = 0; k < 4; k++) disco_togli(&T, k);
  disco_libera(&T);
  EXPECT_TRUE(c.files("").empty());
}

INSTANTIATE_TEST_SUITE_P(Disco, SliceFiles,
                         ::testing::Values(Forma{1, "bare kings"}, Forma{64, "one man"},
                                           Forma{3072, "two men with a pawn"},
                                           Forma{194580, "four pawns of one side: not a multiple of 8"},
                                           Forma{262144, "three men"}),
                         [](const auto& i) { return std::to_string(i.param.PawnMult); });

}  // namespace
