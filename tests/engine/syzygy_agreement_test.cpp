// Two independent generators agree: the engine's own total bases and the
// Syzygy tables give every sampled position of the built materials the same
// result for the side to move (cursed wins count as wins and blessed losses
// as losses, since the total bases know no fifty-move rule).
// tools/syzygy_agreement.sh runs the same comparison over every position.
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
#include "tablebase/tarno_settings.h"

namespace {

// A random placement of the men ("KQ" against "KR"), as a FEN with White or
// Black to move, or "" when the side not to move is in check or a pawn
// stands on the first or last rank.
std::string RandomFen(std::mt19937_64& rng, const std::string& white, const std::string& black, bool whiteToMove) {
  char board[64] = {0};
  uint64_t occ = 0;
  std::vector<std::pair<int, char>> men;
  for (int side = 0; side < 2; side++)
    for (char c : side ? black : white) {
      int sq;
      do sq = (int)(rng() % 64);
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

TEST(SyzygyAgreement, OwnTotalBasesEqualSyzygyWdlOnASample) {
  if (!HaveSyzygy()) GTEST_SKIP() << "no Syzygy test tables in " << SyzygyDir();
  ASSERT_TRUE(LibraryLoaded());
  Cartella dir;
  ProcessResult r = Tarnogen(dir.path(), {"--mem", "--recurse", "--jobs", "2", "KQKR", "KBNK", "KRKP", "KNKP"});
  ASSERT_EQ(r.status, 0) << r.out;
  EngineTablesOnce();
  total_iniz();
  snprintf(TARNO_TOTAL_DIR, sizeof TARNO_TOTAL_DIR, "%s/TarnoTotalBase", dir.path().c_str());
  RegisterTarnoTotalBases();
  // A block cache that holds the built bases: the sample is read at random.
  TotalBaseCacheOption(64);

  // Every material the builds made (their dependencies and colour swaps too).
  const std::vector<std::pair<std::string, std::string>> materials = {
      {"KQ", "K"},  {"KR", "K"},   {"KB", "K"},  {"KN", "K"},  {"KP", "K"},  {"KQ", "KR"}, {"KR", "KQ"},
      {"KBN", "K"}, {"K", "KBN"},  {"KR", "KP"}, {"KP", "KR"}, {"KN", "KP"}, {"KP", "KN"}, {"KQ", "KN"},
      {"KR", "KR"}, {"KR", "KN"}};
  std::mt19937_64 rng(20261231);
  long long compared = 0;
  std::vector<std::string> mismatches;
  for (const auto& [white, black] : materials) {
    long long here = 0;
    for (int i = 0; i < 8000; i++) {
      const std::string fen = RandomFen(rng, white, black, i & 1);
      if (fen.empty()) continue;
      TestPosition t;
      t.SetFen(fen);
      int own = 0;
      if (!TarnoTotalBaseScore(t.get(), &own) || own == 0) continue;
      const int wdl = LibraryWdl(t.get());
      if (wdl < 0) continue;
      const int ownResult = own == 1 ? 1 : own == 2 ? 0 : -1;
      const int syzygyResult = wdl >= TB_CURSED_WIN ? 1 : wdl == TB_DRAW ? 0 : -1;
      here++;
      if (ownResult != syzygyResult && mismatches.size() < 20)
        mismatches.push_back(fen + " own " + std::to_string(own) + " syzygy " + std::to_string(wdl));
    }
    EXPECT_GT(here, 2000) << white << "v" << black << ": the sample did not reach the bases";
    compared += here;
  }
  printf("compared %lld positions\n", compared);
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " mismatches, first: " << mismatches[0];
  TarnoTotal_svuota();
}

}  // namespace
