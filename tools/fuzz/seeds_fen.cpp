// Writes the seed corpus of fuzz_fen into the directory given as argument:
// FENs with castling, en passant, promotions to come, short forms and odd
// counters.
#include "seed_files.h"

int main(int argc, char** argv) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "8/PPPPPPPP/8/k7/7K/8/pppppppp/8 b - - 0 1",
      "4k3/8/8/8/8/8/8/4K2R w K - 7 40",
      "8/8/8/8/8/8/8/K6k b - -",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 -7",
      "4k3/8/8/8/8/8/8/4K3 w - - 300 x",
      "QQQQQQQQ/QQQQQQQQ/8/k7/7K/8/8/8 w - - 0 1",
  };
  return WriteSeeds(argc, argv, fens);
}
