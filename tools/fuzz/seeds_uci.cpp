// Writes the seed corpus of fuzz_uci into the directory given as argument:
// short sessions with every command word, options of each kind, positions with
// moves, and go lines with each of their words.
#include "seed_files.h"

int main(int argc, char** argv) {
  const char* const sessions[] = {
      "uci\nisready\nucinewgame\nposition startpos\ngo depth 3\n",
      "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo wtime 1000 btime 1000 winc 10 binc 10\n",
      "position fen 8/PPPPPPPP/8/k7/7K/8/pppppppp/8 b - - 0 1\nsetoption name MultiPV value 3\ngo depth 1\n",
      "position fen r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1 moves e5d6 e8c8\ngo movetime 5\n",
      "position startpos\ngo infinite\nstop\ngo ponder wtime 500 btime 500\nponderhit\n",
      "position startpos moves e2e4\ngo infinite\nucinewgame\ngo depth 1\nisready\n",
      "position startpos\ngo searchmoves e2e4 d2d4 x9 movestogo 3 wtime 300 btime 300\n",
      "position startpos\ngo nodes 500\ngo mate 2\ngo perft 2\neval\n",
      "setoption name MultiCentiPawnPV value 30\nsetoption name RandomCount value 3\nsetoption name Ponder value "
      "true\nsetoption name UCI_QueenScale value 2000\nsetoption name GetFEN\n",
      "setoption name AlternativeTimeUsage (beta) value true\nposition startpos moves d2d4 d7d5\ngo wtime 50 btime "
      "50 movestogo 1\n",
      "position fen 4k3/8/8/8/8/8/8/4K2R w K - 7 40 moves e1g1\nsetoption name GetFEN\nposition fen 8/8 w\n",
      "position startpos moves e2e5\n",
      "go wtime x btime\ngo bogus\n",
  };
  return WriteSeeds(argc, argv, sessions);
}
