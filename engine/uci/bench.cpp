/*
 * Searches a built-in list of FENs one after another and adds up their node counts. Each position
 * passes through a new game, a position text and a go line before Search runs, and Totals then
 * supplies its nodes. The work is done on the shared root position and the global SETTINGS and
 * CONTROL, so the thread settings chosen here stay in force after the return.
 */
#include "uci/bench.h"

#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "search/search_control.h"
#include "uci/search_driver.h"
#include "search/report.h"
#include "uci/go_command.h"
#include "search/stop_check.h"
#include "base/clock.h"
#include "base/output.h"
#include "uci/input.h"
#include "board/set_position.h"
#include "hash/Zobrist.h"

namespace {

// Openings, middle games with both kings' safety at stake, tactics, and endings.
const char* const BENCH_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 9",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2kr3r/pp1q1ppp/2n1pn2/3p4/3P1B2/2PBPN2/P1Q2PPP/R4RK1 w - - 3 14",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 15",
    "3r1rk1/p5pp/bpp1pp2/8/q1PP1P2/b3P3/P2NQRPP/1R2B1K1 b - - 6 22",
    "r1q2rk1/2p1bppp/2Pp4/p6b/Q1PNp3/4B3/PP1R1PPP/2K4R w - - 2 18",
    "4k2r/1pb2ppp/1p2p3/1R1p4/3P4/2r1PN2/P4PPP/1R4K1 b - - 3 22",
    "3q2k1/pb3p1p/4pbp1/2r5/PpN2N2/1P2P2P/5PP1/Q2R2K1 b - - 4 26",
    "6k1/6p1/6Pp/ppp5/3pn2P/1P3K2/1PP2P2/3N4 b - - 0 1",
    "3b4/5kp1/1p1p1p1p/pP1PpP1P/P1P1P3/3KN3/8/8 w - - 0 1",
    "2K5/p7/7P/5pR1/8/5k2/r7/8 w - - 0 1",
    "8/6pk/1p6/8/PP3p1p/5P2/4KP1q/3Q4 w - - 0 1",
    "7k/3p2pp/4q3/8/4Q3/5Kp1/P6b/8 w - - 0 1",
    "8/2p5/8/2kPKp1p/2p4P/2P5/3P4/8 w - - 0 1",
    "8/1p3pp1/7p/5P1P/2k3P1/8/2K2P2/8 w - - 0 1",
    "8/pp2r1k1/2p1p3/3pP2p/1P1P1P1P/P5KR/8/8 w - - 0 1",
    "8/3p4/p1bk3p/Pp6/1Kp1PpPp/2P2P1P/2P5/5B2 b - - 0 1",
    "5k2/7R/4P2p/5K2/p1r2P1p/8/8/8 b - - 0 1",
    "6k1/6p1/P6p/r1N5/5p2/7P/1b3PP1/4R1K1 w - - 0 1",
    "1r3k2/4q3/2Pp3b/3Bp3/2Q2p2/1p1P2P1/1P2KP2/3N4 w - - 0 1",
    "6k1/4pp1p/3p2p1/P1pPb3/R7/1r2P1PP/3B1P2/6K1 w - - 0 1",
    "8/3p3B/5p2/5P2/p7/PP5b/k7/6K1 w - - 0 1",
    "5rk1/q6p/2p3bR/1pPp1rP1/1P1Pp3/P3B1Q1/1K3P2/R7 w - - 93 90",
    "4rrk1/1p1nq3/p7/2p1P1pp/3P2bp/3Q1Bn1/PPPB4/1K2R1NR w - - 40 21",
    "r3k2r/3nnpbp/q2pp1p1/p7/Pp1PPPP1/4BNN1/1P5P/R2Q1K1R w kq - 0 16",
    "3Qb1k1/1r2ppb1/pN1n2q1/Pp1Pp1Pr/4P2p/4BP2/4B1R1/1R5K b - - 11 40",
};

}  // namespace

unsigned long long Bench(int depth, int threads, int hash_mb) {
  typePOS* P = &ROOT_POSIZIONE0;
  // One thread searches alone; more share the tree through split points.
  SETTINGS.titanic_mode = threads > 1;
  SETTINGS.cpus = (uint64)(threads > 1 ? threads : 1);
  bool failed = false;
  // InitHash returns the size in use; after a failure the run goes on with that size and reports
  // it.
  const int mb = InitHash(hash_mb, &failed);
  if (failed) SEND("info string bench: no memory for a %d MB hash, %d MB used\n", hash_mb, mb);
  // With polling on, the stop checks would read pending input lines in the middle of a measured
  // search.
  CONTROL.poll_input = false;
  unsigned long long total = 0;
  const uint64 start = GetClock();
  int index = 0;
  for (const char* fen : BENCH_FENS) {
    index++;
    NewGame(P, true);
    static char text[256];
    snprintf(text, sizeof text, "fen %s", fen);
    InitPosition(P, text);
    char go[32];
    // The line carries a depth and no clock, so depth 11 gives "go depth 11". Even the longest int
    // needs only 21 of the 32 bytes, terminator included.
    snprintf(go, sizeof go, "go depth %d", depth);
    SEND_MUTED = true;
    InitSearch(P, go);
    Search(P);
    // Output must be back on before the node line of this position is sent.
    SEND_MUTED = false;
    sint64 nodes, tbhits;
    Totals(P, nodes, tbhits);
    total += (unsigned long long)nodes;
    SEND("Position %d: %llu nodes\n", index, (unsigned long long)nodes);
  }
  // The time covers the setup of every position as well as its search, but not InitHash, which ran
  // before the start.
  const uint64 elapsed = GetClock() - start;
  CONTROL.poll_input = true;
  SEND("Nodes searched: %llu\n", total);
  // The clock counts microseconds: 3000000 nodes in 2000000 of them give 1500000 a second. The
  // product is taken in double so that it can't overflow, and an elapsed time of zero prints 0.
  SEND("Nodes/second: %llu\n", elapsed ? (unsigned long long)(total * 1000000.0 / (double)elapsed) : 0ULL);
  if (threads > 1) SEND("Threads: %d, time to finish: %llu ms\n", threads, (unsigned long long)(elapsed / 1000));
  return total;
}
