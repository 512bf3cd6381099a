// Two independent generators agree: the engine's own total bases and the
// Syzygy tables give every sampled position of the built materials the same
// result for the side to move (cursed wins count as wins and blessed losses
// as losses, since the total bases know no fifty-move rule).
// tools/syzygy_agreement.sh runs the same comparison over every position of
// every 3- and 4-men material.
#include <gtest/gtest.h>
#include <tbprobe.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "TarnoTotalBase.h"
#include "TarnoTotalBaseScore.h"
#include "common_tarnogen.h"
#include "engine_setup.h"
#include "engine_syzygy.h"
#include "tablebase/Tarno_glue.h"
#include "base/settings.h"

namespace {

// A placement of the men ("KQ" against "KR") on the squares that squareOf()
// hands out (taken modulo 64; an occupied one is drawn again), as a FEN with
// White or Black to move, or "" when the side not to move is in check or a
// pawn stands on the first or last rank.
template <class Squares>
std::string FenOf(Squares& squareOf, const std::string& white, const std::string& black, bool whiteToMove) {
  char board[64] = {0};
  uint64_t occ = 0;
  std::vector<std::pair<int, char>> men;
  for (int side = 0; side < 2; side++)
    for (char c : side ? black : white) {
      int sq;
      do sq = (int)(squareOf() % 64);
      while (board[sq]);
      if (c == 'P' && (sq < 8 || sq >= 56)) return "";
      board[sq] = side ? (char)(c | 32) : c;
      occ |= 1ULL << sq;
      men.push_back({sq, board[sq]});
    }
  // The king of the side not to move must not be attacked.
  const bool victimWhite = !whiteToMove;
  int king = -1;
  for (auto [sq, c] : men)
    if (c == (victimWhite ? 'K' : 'k')) king = sq;
  for (auto [sq, c] : men) {
    const bool mine = (c < 'a') == victimWhite;
    if (mine) continue;
    uint64_t att = 0;
    switch (c | 32) {
      case 'k': att = tb_king_attacks(sq); break;
      case 'q': att = tb_queen_attacks(sq, occ); break;
      case 'r': att = tb_rook_attacks(sq, occ); break;
      case 'b': att = tb_bishop_attacks(sq, occ); break;
      case 'n': att = tb_knight_attacks(sq); break;
      case 'p': att = tb_pawn_attacks(sq, c == 'P'); break;
    }
    if (att >> king & 1) return "";
  }
  std::string fen;
  for (int r = 7; r >= 0; r--) {
    int empty = 0;
    for (int f = 0; f < 8; f++) {
      const char c = board[r * 8 + f];
      if (!c) {
        empty++;
        continue;
      }
      if (empty) fen += (char)('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += (char)('0' + empty);
    if (r) fen += '/';
  }
  return fen + (whiteToMove ? " w - - 0 1" : " b - - 0 1");
}

// Results compared and the first mismatches.
struct Agreement {
  long long compared = 0;
  long long mismatches = 0;
  std::vector<std::string> first;
};

// Compares one position given as FEN (skipped when either side has no answer).
void Compare(const std::string& fen, Agreement& a, long long& here) {
  TestPosition t;
  t.SetFen(fen);
  int own = 0;
  if (!TarnoTotalBaseScore(t.get(), &own) || own == 0) return;
  const int wdl = LibraryWdl(t.get());
  if (wdl < 0) return;
  const int ownResult = own == 1 ? 1 : own == 2 ? 0 : -1;
  const int syzygyResult = wdl >= TB_CURSED_WIN ? 1 : wdl == TB_DRAW ? 0 : -1;
  here++;
  a.compared++;
  if (ownResult != syzygyResult) {
    a.mismatches++;
    if (a.first.size() < 20) a.first.push_back(fen + " own " + std::to_string(own) + " syzygy " + std::to_string(wdl));
  }
}

// Every placement of the men with either side to move, the positions with
// the side not to move in check or a pawn on the first or last rank left out.
void CompareAll(const std::string& white, const std::string& black, Agreement& a, long long& here) {
  const std::string men = white + black;
  const int n = (int)men.size();
  std::vector<int> sq(n, 0);
  for (;;) {
    bool distinct = true;
    for (int i = 0; i < n && distinct; i++)
      for (int j = 0; j < i && distinct; j++) distinct = sq[i] != sq[j];
    if (distinct)
      for (int side = 0; side < 2; side++) {
        // Reuse the random builder's checks by a generator that hands out these squares.
        struct Fixed {
          const std::vector<int>* squares;
          size_t next = 0;
          uint64_t operator()() { return (uint64_t)(*squares)[next++]; }
        } fixed{&sq};
        std::string fen = FenOf(fixed, white, black, side == 0);
        if (!fen.empty()) Compare(fen, a, here);
      }
    int k = n - 1;
    while (k >= 0 && ++sq[k] == 64) sq[k--] = 0;
    if (k < 0) return;
  }
}

// The built materials (their dependencies and colour swaps too), or with
// VELBRIN_AGREEMENT_ALL set every 3- and 4-men material, each position of it
// (VELBRIN_AGREEMENT_MATERIAL, such as KQvKR, restricts it to one).
TEST(SyzygyAgreement, OwnTotalBasesEqualSyzygyWdl) {
  if (!HaveSyzygy()) GTEST_SKIP() << "no Syzygy test tables in " << SyzygyDir();
  ASSERT_TRUE(LibraryLoaded());
  const bool all = getenv("VELBRIN_AGREEMENT_ALL") != nullptr;
  const char* only = getenv("VELBRIN_AGREEMENT_MATERIAL");
  const char* bases = getenv("VELBRIN_AGREEMENT_BASES");  // a folder of built bases to reuse
  Cartella dir;
  std::string root = bases ? bases : dir.path();
  if (!bases) {
    std::vector<std::string> args = {"--mem", "--recurse", "--jobs", "2", "KQKR", "KBNK", "KRKP", "KNKP"};
    if (all) args = {"--mem", "--all", "4", "--jobs", "2"};
    ProcessResult r = Tarnogen(root, args);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  EngineTablesOnce();
  total_iniz();
  snprintf(SETTINGS.total_dir, sizeof SETTINGS.total_dir, "%s/TarnoTotalBase", root.c_str());
  RegisterTarnoTotalBases();
  // A block cache that holds the built bases: the sample is read at random.
  TotalBaseCacheOption(64);

  std::vector<std::pair<std::string, std::string>> materials = {
      {"KQ", "K"},  {"KR", "K"},  {"KB", "K"},  {"KN", "K"},  {"KP", "K"},  {"KQ", "KR"}, {"KR", "KQ"},
      {"KBN", "K"}, {"K", "KBN"}, {"KR", "KP"}, {"KP", "KR"}, {"KN", "KP"}, {"KP", "KN"}, {"KQ", "KN"},
      {"KR", "KR"}, {"KR", "KN"}};
  if (all) {
    materials.clear();
    const std::string pieces = "QRBNP";
    std::vector<std::string> sets = {"K"};
    for (char a : pieces) sets.push_back(std::string("K") + a);
    for (size_t i = 0; i < pieces.size(); i++)
      for (size_t j = i; j < pieces.size(); j++) sets.push_back(std::string("K") + pieces[i] + pieces[j]);
    for (const std::string& w : sets)
      for (const std::string& b : sets)
        if (w.size() + b.size() >= 3 && w.size() + b.size() <= 4) materials.push_back({w, b});
  }
  std::mt19937_64 rng(20261231);
  Agreement a;
  for (const auto& [white, black] : materials) {
    if (only && white + "v" + black != only) continue;
    long long here = 0;
    if (all) {
      CompareAll(white, black, a, here);
    } else {
      for (int i = 0; i < 8000; i++) {
        const std::string fen = FenOf(rng, white, black, i & 1);
        if (!fen.empty()) Compare(fen, a, here);
      }
    }
    printf("%sv%s: %lld positions compared\n", white.c_str(), black.c_str(), here);
    EXPECT_GT(here, all ? 10000 : 2000) << white << "v" << black << ": the positions did not reach the bases";
  }
  printf("compared %lld positions, %lld mismatches\n", a.compared, a.mismatches);
  for (const std::string& m : a.first) printf("mismatch: %s\n", m.c_str());
  EXPECT_EQ(a.mismatches, 0) << (a.first.empty() ? "" : a.first[0]);
  TarnoTotal_svuota();
}

}  // namespace
