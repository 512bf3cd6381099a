// Block codec: hand-checked layouts, round trips of every stage, damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Tarno_comp.h"
#include "Tarno_decomp.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Buf(int64_t n) { return Bytes(static_cast<size_t>(n)); }

// ---- data of the kinds the codec meets -------------------------------------

// Value bytes as a total base stores them: a handful of values (0 none, 1 win,
// 2 draw, 3 + n loss in n) in runs of varied length, the common ones often.
Bytes TablebaseBytes(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  static const unsigned char valori[] = {2, 2, 2, 2, 1, 1, 0, 3, 4, 5, 7, 12, 30};
  std::geometric_distribution<int> corsa(1.0 / 40);
  Bytes d;
  d.reserve(size_t(n));
  while (int(d.size()) < n) {
    unsigned char v = valori[rng() % sizeof valori];
    int r = 1 + corsa(rng);
    for (int k = 0; k < r && int(d.size()) < n; k++) d.push_back(v);
  }
  return d;
}

// Any byte the block coder accepts (everything but 251..254).
Bytes RandomBytes(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes d = Buf(n);
  for (auto& c : d) {
    unsigned r = rng() % 252;
    c = (unsigned char)(r < 251 ? r : 255);
  }
  return d;
}

Bytes EqualBytes(int n, unsigned char v) { return Bytes(size_t(n), v); }

Bytes Alternating(int n) {
  Bytes d = Buf(n);
  for (int i = 0; i < n; i++) d[size_t(i)] = (unsigned char)(i & 1);
  return d;
}

Bytes Ramp(int n) {
  Bytes d = Buf(n);
  for (int i = 0; i < n; i++) d[size_t(i)] = (unsigned char)(i % 251);
  return d;
}

struct DataKind {
  const char* name;
  Bytes (*make)(int n);
};
const DataKind kKinds[] = {
    {"tablebase", [](int n) { return TablebaseBytes(n, 7); }},
    {"tablebase2", [](int n) { return TablebaseBytes(n, 99); }},
    {"random", [](int n) { return RandomBytes(n, 3); }},
    {"zeros", [](int n) { return EqualBytes(n, 0); }},
    {"one_value", [](int n) { return EqualBytes(n, 2); }},
    {"value_255", [](int n) { return EqualBytes(n, 255); }},
    {"alternating", Alternating},
    {"ramp", Ramp},
};

Bytes Compress(const Bytes& data, int TYPE) {
  Bytes A = Buf(compressa_bound(int(data.size())));
  std::copy(data.begin(), data.end(), A.begin());
  int lun = compressa(A.data(), int(data.size()), TYPE);
  EXPECT_GT(lun, 0);
  EXPECT_LE(lun, compressa_bound(int(data.size())));
  A.resize(size_t(lun));
  return A;
}

// Decodes from a buffer of exactly the block's length so that the address
// sanitizer sees any read past it.
int Decompress(const Bytes& block, int TYPE, Bytes& out) {
  out.assign(TARNO_BLOCCO, 0xEE);
  std::unique_ptr<unsigned char[]> in(new unsigned char[std::max<size_t>(block.size(), 1)]);
  if (!block.empty()) memcpy(in.get(), block.data(), block.size());
  return blocco_decompressa(out.data(), in.get(), int(block.size()), TYPE);
}

Bytes RleStream(Bytes d) {
  d.resize(size_t(rle_fare(d.data(), int(d.size()))));
  return d;
}

Bytes MtfStream(const Bytes& L) {
  Bytes X(L.size() + 254);
  X.resize(size_t(mtf_fare(L.data(), int(L.size()), X.data())));
  return X;
}

Bytes HuffmanStream(const Bytes& d) {
  Bytes O = Buf(huffman_bound(int64_t(d.size())));
  int lun = huffman_fare(d.data(), int(d.size()), O.data());
  EXPECT_LE(lun, huffman_bound(int64_t(d.size())));
  O.resize(size_t(lun));
  return O;
}

Bytes HuffmanDecode(const Bytes& s, int cap, int* n) {
  Bytes O = Buf(cap);
  *n = huffman_annul(s.data(), O.data(), int(s.size()), cap);
  if (*n >= 0) O.resize(size_t(*n));
  return O;
}

// A BWT-kind block made of a hand-written MTF stream and primary index.
Bytes BwtBlock(const Bytes& mtf, int32_t p) {
  Bytes h = HuffmanStream(mtf);
  Bytes b = Buf(int64_t(h.size()) + 4);
  for (int k = 0; k < 4; k++) b[size_t(k)] = (unsigned char)(uint32_t(p) >> (8 * k));
  std::copy(h.begin(), h.end(), b.begin() + 4);
  return b;
}

// ---- run values and the RLE stream ------------------------------------------

TEST(RunValues, DigitsInBijectiveBaseTwo) {
  struct Case {
    int v;
    Bytes digits;
  };
  const Case cases[] = {{1, {1}},    {2, {2}},    {3, {1, 1}},    {4, {2, 1}},
                        {5, {1, 2}}, {6, {2, 2}}, {7, {1, 1, 1}}, {14, {2, 2, 2}}};
  for (const Case& c : cases) {
    // A run of v + 1 bytes is written as the digits of v and the byte.
    Bytes rle = RleStream(EqualBytes(c.v + 1, 9));
    Bytes expect;
    for (unsigned char d : c.digits) expect.push_back((unsigned char)(RLE_CIFRA1 - 1 + d));
    expect.push_back(9);
    EXPECT_EQ(rle, expect) << "run value " << c.v;
    // The MTF stream writes the same digits with its own byte values.
    Bytes mtf = MtfStream(EqualBytes(c.v, 9));
    Bytes expect_mtf = {1, 9};
    for (unsigned char d : c.digits) expect_mtf.push_back((unsigned char)(MTF_CIFRA1 - 1 + d));
    EXPECT_EQ(mtf, expect_mtf) << "run value " << c.v;
  }
}

TEST(Rle, FullBlockOfEqualBytesIsSixteenDigitsAndTheByte) {
  Bytes rle = RleStream(EqualBytes(TARNO_BLOCCO, 2));
  ASSERT_EQ(rle.size(), 17u);
  EXPECT_EQ(rle[16], 2);
  // 65535 = 1 + 2 + 4 + ... + 32768: sixteen digits 1.
  for (int k = 0; k < 16; k++) EXPECT_EQ(rle[size_t(k)], RLE_CIFRA1);
}

TEST(Rle, StreamStartsWithADigitOnlyForALeadingRun) {
  EXPECT_EQ(RleStream({0, 5, 5, 5, 7}), (Bytes{0, 252, 5, 7}));
  EXPECT_EQ(RleStream({0, 0, 5}), (Bytes{251, 0, 5}));
  EXPECT_EQ(RleStream({42}), (Bytes{42}));
}

TEST(Rle, RoundTripOfShortAndLongInputs) {
  for (int n : {1, 2, 3, 17, 256, 1000, 65535, 65536}) {
    for (const DataKind& k : kKinds) {
      Bytes d = k.make(n);
      Bytes rle = RleStream(d);
      EXPECT_LE(rle.size(), d.size());
      Bytes out(d.size());
      ASSERT_EQ(rle_annul(rle.data(), int(rle.size()), out.data(), int(out.size())), n) << k.name << " " << n;
      EXPECT_EQ(out, d) << k.name << " " << n;
    }
  }
}

// The stream as the format defines it, one run at a time.
Bytes RleRunByRun(const Bytes& d) {
  Bytes out;
  for (size_t i = 0; i < d.size();) {
    size_t j = i + 1;
    while (j < d.size() && d[j] == d[i]) j++;
    // The run value j - i - 1 in bijective base 2, least significant first.
    for (size_t v = j - i - 1; v > 0;) {
      const size_t digit = v & 1 ? 1 : 2;
      out.push_back((unsigned char)(RLE_CIFRA1 - 1 + digit));
      v = (v - digit) / 2;
    }
    out.push_back(d[i]);
    i = j;
  }
  return out;
}

TEST(Rle, StreamMatchesRunByRunCoding) {
  // Runs of every length up to 130 in shuffled order, so that runs of up to
  // eight, of nine and more, and runs across any 64-byte boundary all occur;
  // then every length of input up to 200 from the same data.
  std::mt19937 rng(5);
  std::vector<int> lengths(130);
  std::iota(lengths.begin(), lengths.end(), 1);
  for (int round = 0; round < 8; round++) {
    std::shuffle(lengths.begin(), lengths.end(), rng);
    Bytes d;
    for (int L : lengths) d.insert(d.end(), size_t(L), (unsigned char)(rng() % 4 == 0 ? 255 : rng() % 3));
    for (size_t n : {d.size(), d.size() - 1, size_t(63), size_t(64), size_t(65), size_t(129)}) {
      const Bytes part(d.begin(), d.begin() + long(n));
      EXPECT_EQ(RleStream(part), RleRunByRun(part)) << "round " << round << " length " << n;
    }
  }
  const Bytes d = TablebaseBytes(200, 3);
  for (size_t n = 1; n <= d.size(); n++) {
    const Bytes part(d.begin(), d.begin() + long(n));
    ASSERT_EQ(RleStream(part), RleRunByRun(part)) << "length " << n;
  }
}

TEST(Rle, ReaderRejectsOverlongRunsAndTrailingDigits) {
  Bytes out(100);
  const Bytes run100 = RleStream(EqualBytes(100, 3));
  EXPECT_EQ(rle_annul(run100.data(), int(run100.size()), out.data(), 100), 100);
  EXPECT_EQ(rle_annul(run100.data(), int(run100.size()), out.data(), 99), -1);
  const Bytes trailing = {3, 251, 252};
  EXPECT_EQ(rle_annul(trailing.data(), 3, out.data(), 100), -1);
  Bytes many_digits(60, 252);
  many_digits.push_back(1);
  EXPECT_EQ(rle_annul(many_digits.data(), int(many_digits.size()), out.data(), 100), -1);
}

// ---- MTF ----------------------------------------------------------------------

TEST(Mtf, HandCheckedStreams) {
  const unsigned char a = 7, b = 40;
  struct Case {
    Bytes L, X;
  };
  const Case cases[] = {
      // Leading occurrences of the front symbol are counted: digits first.
      {{a, a, a, b}, {2, a, b, 253, 253, 1}},
      // A start with a less frequent value begins with an index byte.
      {{b, a, a, a}, {2, a, b, 1, 1, 254}},
      // Equal counts keep ascending value order in the list.
      {{b, a}, {2, a, b, 1, 1}},
      {{a}, {1, a, 253}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MtfStream(c.L), c.X);
    Bytes out(c.L.size());
    ASSERT_EQ(mtf_annul(c.X.data(), int(c.X.size()), out.data(), int(out.size())), int(c.L.size()));
    EXPECT_EQ(out, c.L);
  }
}

TEST(Mtf, RoundTripOverVariedData) {
  for (int n : {1, 2, 5, 256, 65536}) {
    for (const DataKind& k : kKinds) {
      Bytes d = k.make(n);
      Bytes X = MtfStream(d);
      EXPECT_LE(X.size(), d.size() + 1 + size_t(X[0]));
      EXPECT_EQ(std::count(X.begin() + 1 + X[0], X.end(), 253) + std::count(X.begin() + 1 + X[0], X.end(), 254) +
                    std::count_if(X.begin() + 1 + X[0], X.end(), [&](unsigned char c) { return c < X[0]; }),
                long(X.size()) - 1 - X[0]);  // every code is a digit or an index below A
      Bytes out(d.size());
      ASSERT_EQ(mtf_annul(X.data(), int(X.size()), out.data(), int(out.size())), n) << k.name;
      EXPECT_EQ(out, d) << k.name;
    }
  }
}

TEST(Mtf, ReaderRejectsBadCountsAndIndices) {
  Bytes out(64);
  struct Case {
    const char* why;
    Bytes X;
  };
  const Case cases[] = {
      {"empty", {}},
      {"A = 0", {0, 253}},
      {"A = 254", {254}},
      {"list cut short", {3, 1, 2}},
      {"index equal to A", {2, 1, 2, 2}},
      {"run beyond the buffer", {1, 1, 254, 254, 254, 254, 254, 254}},
  };
  for (const Case& c : cases) EXPECT_EQ(mtf_annul(c.X.data(), int(c.X.size()), out.data(), 64), -1) << c.why;
}

// ---- BWT ----------------------------------------------------------------------

// Rotation order by direct comparison, for checking the fast sort.
void NaiveBwt(const Bytes& Z, Bytes& L, std::vector<int>& rows) {
  int z = int(Z.size());
  rows.resize(size_t(z));
  std::iota(rows.begin(), rows.end(), 0);
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    for (int k = 0; k < z; k++) {
      unsigned char x = Z[size_t((a + k) % z)], y = Z[size_t((b + k) % z)];
      if (x != y) return x < y;
    }
    return false;
  });
  L.resize(size_t(z));
  for (int j = 0; j < z; j++) L[size_t(j)] = Z[size_t((rows[size_t(j)] + z - 1) % z)];
}

TEST(Bwt, Banana) {
  Bytes Z = {'b', 'a', 'n', 'a', 'n', 'a'}, L(6);
  EXPECT_EQ(bwt_fare(Z.data(), 6, L.data()), 3);
  EXPECT_EQ(std::string(L.begin(), L.end()), "nnbaaa");
  Bytes W(6);
  ASSERT_EQ(bwt_annul(L.data(), 6, 3, W.data()), 6);
  EXPECT_EQ(W, Z);
}

TEST(Bwt, MatchesDirectRotationSortAndInverts) {
  std::mt19937 rng(5);
  for (int t = 0; t < 300; t++) {
    int z = 1 + int(rng() % 200);
    int alpha = 1 + int(rng() % 4);
    Bytes Z = Buf(z);
    int period = t % 3 == 0 ? 1 + int(rng() % 5) : z;  // some periodic strings
    for (int i = 0; i < z; i++) Z[size_t(i)] = i < period ? (unsigned char)(rng() % alpha) : Z[size_t(i - period)];
    Bytes L = Buf(z), Lref;
    std::vector<int> rows;
    int p = bwt_fare(Z.data(), z, L.data());
    NaiveBwt(Z, Lref, rows);
    EXPECT_EQ(L, Lref) << "z=" << z;
    ASSERT_GE(p, 0);
    ASSERT_LT(p, z);
    // Row p holds the rotation starting at 0 (or one identical to it).
    for (int k = 0; k < z; k++) ASSERT_EQ(Z[size_t((rows[size_t(p)] + k) % z)], Z[size_t(k)]);
    Bytes W = Buf(z);
    ASSERT_EQ(bwt_annul(L.data(), z, p, W.data()), z);
    EXPECT_EQ(W, Z);
  }
}

TEST(Bwt, DeterministicOnFullBlocks) {
  for (const DataKind& k : kKinds) {
    Bytes Z = RleStream(k.make(TARNO_BLOCCO));
    if (Z.size() < 2) continue;
    int z = int(Z.size());
    Bytes L1(Z.size()), L2(Z.size()), W(Z.size());
    int p1 = bwt_fare(Z.data(), z, L1.data());
    int p2 = bwt_fare(Z.data(), z, L2.data());
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(L1, L2);
    ASSERT_EQ(bwt_annul(L1.data(), z, p1, W.data()), z);
    EXPECT_EQ(W, Z) << k.name;
  }
}

TEST(Bwt, InverseRejectsPrimaryIndexOutOfRange) {
  Bytes L = {'n', 'n', 'b', 'a', 'a', 'a'}, W(6);
  EXPECT_EQ(bwt_annul(L.data(), 6, 6, W.data()), -1);
  EXPECT_EQ(bwt_annul(L.data(), 6, -1, W.data()), -1);
  EXPECT_EQ(bwt_annul(L.data(), 0, 0, W.data()), -1);
}

// ---- Huffman --------------------------------------------------------------------

TEST(Huffman, HandCheckedStreams) {
  struct Case {
    Bytes data, stream;
  };
  const Case cases[] = {
      // counts 0:2, 1:1 -> value 1 takes the 0 branch, value 0 the 1 branch
      {{0, 0, 1}, {3, 0, 0, 0, 2, 251, 252, 0, 1, 1, 1, 0x01, 0x03}},
      // counts 10:1, 20:1, 30:2 -> 30 = "0", 10 = "10", 20 = "11" (root bit first)
      {{30, 10, 30, 20}, {4, 0, 0, 0, 3, 251, 252, 10, 2, 20, 2, 30, 1, 0x0D, 0x32}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HuffmanStream(c.data), c.stream);
    int n;
    EXPECT_EQ(HuffmanDecode(c.stream, 16, &n), c.data);
  }
}

TEST(Huffman, RoundTripOverVariedData) {
  for (int n : {0, 1, 2, 3, 256, 4097, 65536}) {
    for (const DataKind& k : kKinds) {
      Bytes d = k.make(n);
      Bytes s = HuffmanStream(d);
      int got;
      Bytes out = HuffmanDecode(s, n, &got);
      ASSERT_EQ(got, n) << k.name;
      EXPECT_EQ(out, d) << k.name;
    }
  }
  // All 256 byte values: the count byte wraps to 0.
  Bytes all(3000);
  for (size_t i = 0; i < all.size(); i++) all[i] = (unsigned char)(i * 7 % 256);
  Bytes s = HuffmanStream(all);
  EXPECT_EQ(s[4], 0);
  int got;
  EXPECT_EQ(HuffmanDecode(s, 3000, &got), all);
}

// Code length of every table entry of a stream.
std::vector<int> CodeLengths(const Bytes& s) {
  int S = s[4] ? s[4] : 256;
  std::vector<int> l;
  for (int i = 0; i < S; i++) l.push_back(s[size_t(8 + 2 * i)]);
  return l;
}

TEST(Huffman, SkewedCountsAreFlattenedToAtMost24Bits) {
  // Fibonacci counts give the deepest tree: 31 symbols would need 30 bits.
  Bytes d;
  int64_t f1 = 1, f2 = 1;
  for (int v = 0; v < 31; v++) {
    d.insert(d.end(), size_t(f1), (unsigned char)v);
    int64_t f3 = f1 + f2;
    f1 = f2;
    f2 = f3;
  }
  Bytes s = HuffmanStream(d);
  std::vector<int> l = CodeLengths(s);
  EXPECT_LE(*std::max_element(l.begin(), l.end()), HUFFMAN_LUN_MAX);
  int got;
  Bytes out = HuffmanDecode(s, int(d.size()), &got);
  ASSERT_EQ(got, int(d.size()));
  EXPECT_EQ(out, d);

  // Within the limit the codes keep their full depth (and the decoder needs
  // its third lookup level).
  Bytes small(d.begin(), d.begin() + 75024);  // the first 23 values
  Bytes ss = HuffmanStream(small);
  l = CodeLengths(ss);
  EXPECT_GT(*std::max_element(l.begin(), l.end()), 16);
  out = HuffmanDecode(ss, int(small.size()), &got);
  EXPECT_EQ(out, small);
}

TEST(Huffman, SameInputSameBytes) {
  Bytes d = TablebaseBytes(65536, 11);
  EXPECT_EQ(HuffmanStream(d), HuffmanStream(d));
  EXPECT_EQ(Compress(d, 5), Compress(d, 5));
  EXPECT_EQ(Compress(d, 0), Compress(d, 0));
}

// ---- whole blocks -------------------------------------------------------------------

TEST(Block, RoundTripBothKinds) {
  for (int TYPE : {0, 5}) {
    for (int n : {256, 257, 1000, 4096, 65535, 65536}) {
      for (const DataKind& k : kKinds) {
        Bytes d = k.make(n);
        Bytes c = Compress(d, TYPE);
        Bytes out;
        ASSERT_EQ(Decompress(c, TYPE, out), n) << k.name << " n=" << n << " TYPE=" << TYPE;
        out.resize(size_t(n));
        EXPECT_EQ(out, d) << k.name << " n=" << n << " TYPE=" << TYPE;
      }
    }
  }
}

TEST(Block, TablebaseDataCompressesAndEqualBlockIsTiny) {
  for (int TYPE : {0, 5}) {
    Bytes eq = Compress(EqualBytes(TARNO_BLOCCO, 2), TYPE);
    EXPECT_LT(eq.size(), 40u) << TYPE;
    Bytes tb = Compress(TablebaseBytes(TARNO_BLOCCO, 1), TYPE);
    EXPECT_LT(tb.size(), size_t(TARNO_BLOCCO / 4)) << TYPE;
  }
}

TEST(Block, PlainBlockStartingWithSingleZeroStartsItsRleStreamWithZero) {
  Bytes d = TablebaseBytes(1000, 4);
  d[0] = 0;
  d[1] = 2;
  Bytes c = Compress(d, 0);
  int n;
  Bytes rle = HuffmanDecode(c, TARNO_BLOCCO, &n);
  ASSERT_GT(n, 1);
  EXPECT_EQ(rle[0], 0);
  EXPECT_EQ(rle[1], 2);
}

TEST(Block, BwtLayoutIsPrimaryIndexThenMtfStreamOfTheTransform) {
  Bytes d = TablebaseBytes(5000, 8);
  Bytes c = Compress(d, 5);
  Bytes Z = RleStream(d);
  Bytes L(Z.size());
  int p = bwt_fare(Z.data(), int(Z.size()), L.data());
  int32_t stored;
  memcpy(&stored, c.data(), 4);
  EXPECT_EQ(stored, p);
  int n;
  Bytes mtf = HuffmanDecode(Bytes(c.begin() + 4, c.end()), TARNO_BLOCCO + 254, &n);
  EXPECT_EQ(mtf, MtfStream(L));
}

// ---- packed work-file forms ------------------------------------------------------------

TEST(WorkFiles, Huffman1RoundTripAndRawBelow1024) {
  for (int PRO : {1, 500, 1023, 1024, 5000, 200000}) {
    for (const DataKind& k : kKinds) {
      const Bytes d = k.make(PRO);
      Bytes I = d;
      Bytes O = Buf(std::max<int64_t>(PRO, huffman_bound(PRO)));
      int lun = huffman1(I.data(), O.data(), PRO);
      if (PRO < 1024) {
        EXPECT_EQ(lun, PRO);
        EXPECT_TRUE(std::equal(d.begin(), d.end(), O.begin()));
      }
      Bytes before = O;
      ASSERT_EQ(dehuffman1(O.data(), PRO, lun), PRO) << k.name << " " << PRO;
      if (PRO < 1024) {
        EXPECT_EQ(O, before);  // untouched
      }
      EXPECT_TRUE(std::equal(d.begin(), d.end(), O.begin())) << k.name << " " << PRO;
    }
  }
}

Bytes Nibbles(int n, uint32_t seed, bool compressible) {
  std::mt19937 rng(seed);
  Bytes d = Buf(n);
  for (int i = 0; i < n; i++) {
    if (compressible)
      d[size_t(i)] = (unsigned char)(i / 300 % 3 | (i / 700 % 2) << 4);
    else
      d[size_t(i)] = (unsigned char)rng();
  }
  return d;
}

TEST(WorkFiles, Huffman2PacksOnlyWhenShorter) {
  for (int PRO : {100, 256, 257, 3000, 100000}) {
    for (bool compressible : {true, false}) {
      const Bytes d = Nibbles(PRO, 13, compressible);
      Bytes O = Buf(PRO);
      int lun = huffman2(d.data(), O.data(), PRO);
      ASSERT_LE(lun, PRO);
      if (PRO <= 256 || !compressible) {
        EXPECT_EQ(lun, PRO) << PRO;  // stored raw
        EXPECT_EQ(O, d);
        Bytes before = O;
        if (PRO <= 256) {
          EXPECT_EQ(dehuffman2(O.data(), PRO, lun), PRO);
          EXPECT_EQ(O, before);  // untouched
        }
        continue;
      }
      EXPECT_LT(lun, PRO);
      ASSERT_EQ(dehuffman2(O.data(), PRO, lun), PRO);
      EXPECT_EQ(O, d);
    }
  }
}

TEST(WorkFiles, NibblesSplitAndJoin) {
  const Bytes d = {0x12, 0xAB, 0xF0};
  Bytes n(6), back(3);
  data_scisma(d.data(), n.data(), 3);
  EXPECT_EQ(n, (Bytes{2, 1, 0xB, 0xA, 0, 0xF}));
  data_ripar(n.data(), back.data(), 3);
  EXPECT_EQ(back, d);
}

TEST(WorkFiles, DamagedPackedFormsAreRejected) {
  Bytes d = TablebaseBytes(4000, 2);
  Bytes I = d, O = Buf(huffman_bound(4000));
  int lun = huffman1(I.data(), O.data(), 4000);
  Bytes cut = O;
  EXPECT_EQ(dehuffman1(cut.data(), 4000, lun / 2), -1);
  // No whole header, first thing on a thread of its own.
  std::thread([&] {
    for (int l : {0, 1, 6}) EXPECT_EQ(dehuffman1(cut.data(), 4000, l), -1) << l;
  }).join();
  Bytes wrong = O;
  EXPECT_EQ(dehuffman1(wrong.data(), 4001, lun), -1);  // expands to another size
  Bytes nib = Nibbles(3000, 1, true), P(3000);
  int l2 = huffman2(nib.data(), P.data(), 3000);
  ASSERT_LT(l2, 3000);
  EXPECT_EQ(dehuffman2(P.data(), 3000, l2 - 1), -1);
  // Every byte there, then a run digit with no byte to repeat.
  Bytes r = RleStream(TablebaseBytes(2000, 5));
  r.push_back(RLE_CIFRA1);
  Bytes h = Buf(std::max<int64_t>(2000, huffman_bound(int64_t(r.size()))));
  EXPECT_EQ(dehuffman1(h.data(), 2000, huffman_fare(r.data(), int(r.size()), h.data())), -1);
}

// The two stages a packed form stands for: its Huffman stream gives an RLE
// stream of at most cap bytes, which gives the bytes. -1 when either fails.
int TwoStages(const Bytes& stored, int lun, int cap, Bytes& out) {
  Bytes rle = Buf(cap);
  const int b = huffman_annul(stored.data(), rle.data(), lun, cap);
  if (b < 0) return -1;
  out.assign(size_t(cap), 0);
  return rle_annul(rle.data(), b, out.data(), cap);
}

TEST(WorkFiles, DamagedFormsReadAsTheirTwoStages) {
  // Random damage (bytes changed, the length cut) to a packed byte form and a
  // packed 4-bit form: reading them accepts exactly what the two stages
  // accept, with the same bytes.
  std::mt19937 rng(17);
  const int PRO1 = 5000, PRO2 = 3000;
  Bytes I = TablebaseBytes(PRO1, 8), O1 = Buf(std::max<int64_t>(PRO1, huffman_bound(PRO1)));
  const int lun1 = huffman1(I.data(), O1.data(), PRO1);
  const Bytes nib = Nibbles(PRO2, 4, true);
  Bytes O2 = Buf(PRO2);
  const int lun2 = huffman2(nib.data(), O2.data(), PRO2);
  ASSERT_LT(lun1, PRO1);
  ASSERT_LT(lun2, PRO2);
  for (int t = 0; t < 4000; t++) {
    const bool bytes = t % 2 == 0;
    const int PRO = bytes ? PRO1 : PRO2, lun = bytes ? lun1 : lun2;
    Bytes A = bytes ? O1 : O2;
    for (int k = 1 + int(rng() % 3); k > 0; k--) A[rng() % unsigned(lun)] = (unsigned char)rng();
    const int l = rng() % 8 == 0 ? int(rng() % unsigned(lun)) : lun;
    Bytes ref;
    const int cap = bytes ? PRO : 2 * PRO;
    const bool ok = TwoStages(A, l, cap, ref) == cap;
    if (ok && !bytes) {
      Bytes joined = Buf(PRO);
      data_ripar(ref.data(), joined.data(), PRO);
      ref = joined;
    }
    const int got = bytes ? dehuffman1(A.data(), PRO, l) : dehuffman2(A.data(), PRO, l);
    ASSERT_EQ(got, ok ? PRO : -1) << "case " << t;
    if (ok) {
      ASSERT_TRUE(std::equal(ref.begin(), ref.begin() + PRO, A.begin())) << "case " << t;
    }
  }
}

// ---- fatal paths of the generator ------------------------------------------------------

TEST(FatalDeathTest, GeneratorMessages) {
  Bytes small(255, 1);
  EXPECT_EXIT(compressa(small.data(), 255, 5), testing::ExitedWithCode(1), "");
  Bytes bad = {1, 2, 253};
  EXPECT_EXIT(rle_fare(bad.data(), 3), testing::ExitedWithCode(1), "");

  // With the switch on, a code length above 24 ends the program.
  Bytes s = HuffmanStream({30, 10, 30, 20});
  s[10] = 25;  // length of the second entry
  Bytes out(16);
  EXPECT_EQ(huffman_annul(s.data(), out.data(), int(s.size()), 16), -1);
  EXPECT_EXIT(
      {
        TarnoDecompFatal = true;
        huffman_annul(s.data(), out.data(), int(s.size()), 16);
      },
      testing::ExitedWithCode(1), "");
}

// The first line that fn, which ends the program with status 1, writes on
// standard output: run in a forked child whose output goes to a file.
template <class Fn> std::string FatalLine(Fn&& fn) {
  const std::string path = testing::TempDir() + "tarno_codec_msg.txt";
  EXPECT_EXIT(
      {
        if (!freopen(path.c_str(), "w", stdout)) exit(2);
        fn();
      },
      testing::ExitedWithCode(1), "");
  FILE* f = fopen(path.c_str(), "r");
  if (!f) return "(no output file)";
  char line[128] = {0};
  const bool read = fgets(line, sizeof line, f) != nullptr;
  fclose(f);
  return read ? line : "(no line)";
}

TEST(FatalDeathTest, MessagesTextOnStdout) {
  Bytes small(100, 1);
  EXPECT_EQ(FatalLine([&] { compressa(small.data(), 100, 0); }), "compressa < 256: 100\n");

  Bytes s = HuffmanStream({30, 10, 30, 20});
  s[10] = 25;
  EXPECT_EQ(FatalLine([&] {
              TarnoDecompFatal = true;
              Bytes out(16);
              huffman_annul(s.data(), out.data(), int(s.size()), 16);
            }),
            "huffman_annul lun 1 25\n");

  // The first byte that may not occur is named, past the first 64 bytes and
  // with a later one after it.
  Bytes bad = TablebaseBytes(300, 6);
  bad[150] = (unsigned char)(bad[149] == 2 ? 1 : 2);
  bad[151] = MTF_CIFRA2;
  bad[200] = RLE_CIFRA1;
  EXPECT_EQ(FatalLine([&] { rle_fare(bad.data(), int(bad.size())); }), "MALATO rle_fare 151\n");
}

// ---- damaged blocks --------------------------------------------------------------------

TEST(Damage, TableOfDamagedBlocks) {
  const Bytes plain = Compress(TablebaseBytes(20000, 21), 0);
  const Bytes bwt = Compress(TablebaseBytes(20000, 21), 5);
  auto with = [](Bytes b, size_t at, unsigned char v) {
    b[at] = v;
    return b;
  };
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  // The first code-length byte of a plain stream is byte 8, of a BWT block 12.
  struct Case {
    const char* why;
    Bytes block;
    int TYPE;
  };
  const Case cases[] = {
      {"empty plain", {}, 0},
      {"empty bwt", {}, 5},
      {"header only", cut(plain, 6), 0},
      {"index only", cut(bwt, 3), 5},
      {"plain cut in half", cut(plain, plain.size() / 2), 0},
      {"bwt cut in half", cut(bwt, bwt.size() / 2), 5},
      {"plain last byte missing", cut(plain, plain.size() - 1), 0},
      {"huge N", with(plain, 3, 0xFF), 0},
      {"N just above a block", with(with(with(plain, 0, 1), 1, 0), 2, 1), 0},
      {"bwt huge N", with(bwt, 7, 0x7F), 5},
      {"code length 0", with(plain, 8, 0), 0},
      {"code length 25", with(plain, 8, 25), 0},
      {"code length 255", with(bwt, 12, 255), 5},
      {"table beyond the data", with(plain, 4, 250), 0},
      {"primary index = -1", with(with(with(with(bwt, 0, 0xFF), 1, 0xFF), 2, 0xFF), 3, 0xFF), 5},
      {"primary index huge", with(bwt, 2, 0x10), 5},
      // Three codes of one bit cannot form a prefix code.
      {"not a prefix code", HuffmanStream({30, 10, 30, 20}), 0},
      {"A out of range", BwtBlock({0, 1, 1, 0}, 0), 5},
      {"MTF index >= A", BwtBlock({2, 4, 7, 1, 2, 1}, 0), 5},
      {"MTF run beyond a block", BwtBlock({1, 4, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254,
                                           254, 254, 254, 254},
                                          0),
       5},
      {"BWT index = z", BwtBlock({2, 4, 7, 253, 1}, 2), 5},
      {"RLE run beyond a block",
       HuffmanStream({251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 251, 9}), 0},
  };
  for (const Case& c : cases) {
    Bytes b = c.block;
    if (std::string(c.why) == "not a prefix code") b[10] = b[12] = 1;
    Bytes out;
    EXPECT_EQ(Decompress(b, c.TYPE, out), -1) << c.why;
  }
  // The untouched blocks decode.
  Bytes out;
  EXPECT_EQ(Decompress(plain, 0, out), 20000);
  EXPECT_EQ(Decompress(bwt, 5, out), 20000);
  EXPECT_EQ(Decompress(BwtBlock({2, 4, 7, 253, 1}, 1), 5, out), 2);
}

TEST(Damage, RandomMutationsNeverCrashAndStayInRange) {
  std::mt19937 rng(2024);
  std::vector<std::pair<Bytes, int>> valid;
  for (int TYPE : {0, 5}) {
    valid.push_back({Compress(TablebaseBytes(65536, 31), TYPE), TYPE});
    valid.push_back({Compress(TablebaseBytes(3000, 32), TYPE), TYPE});
    valid.push_back({Compress(RandomBytes(2000, 33), TYPE), TYPE});
    valid.push_back({Compress(EqualBytes(65536, 1), TYPE), TYPE});
  }
  int damaged = 0;
  for (int it = 0; it < 3000; it++) {
    const auto& [orig, TYPE] = valid[size_t(it) % valid.size()];
    Bytes b = orig;
    int kind = int(rng() % 4);
    if (kind == 0) {
      b.resize(rng() % b.size());
    } else {
      int flips = 1 + int(rng() % 4);
      for (int f = 0; f < flips; f++) {
        // Favour the header and table, where damage is most varied.
        size_t at = rng() % 2 ? rng() % std::min<size_t>(b.size(), 40) : rng() % b.size();
        b[at] = kind == 1 ? (unsigned char)rng() : (unsigned char)(b[at] ^ (1u << (rng() % 8)));
      }
    }
    Bytes out;
    int r = Decompress(b, TYPE, out);
    ASSERT_GE(r, -1);
    ASSERT_LE(r, TARNO_BLOCCO);
    damaged += r == -1;
  }
  EXPECT_GT(damaged, 0);
}

}  // namespace
