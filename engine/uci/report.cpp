#include "uci/report.h"

#include <cstdio>
#include <cstring>

#include "eval/evaluation.h"
#include "search/root_state.h"
#include "smp/SMP.h"
#include "search/search_options.h"
#include "time/stop_check.h"
#include "base/clock.h"
#include "base/output.h"
#include "board/make_move.h"
#include "hash/Zobrist.h"
#include "search/ponder_move.h"
#include "search/top_analysis.h"

typeMPV MPV[256];

namespace {

constexpr int MAX_PV_MOVES = 251;

char STRING2[64], STRING3[16];

// The stored best move of the position: the PV hash first, then the table.
uint32 StoredMove(uint64 key) {
  const typePVHash* pv = PVHashTable + ((uint32)key & 0xfffc);
  for (int i = 0; i < 4; i++)
    if (pv[i].hash == key) {
      if (pv[i].move) return pv[i].move;
      break;
    }
  const typeHash* bucket = HashBucket(key);
  for (int i = 0; i < 4; i++)
    if (bucket[i].hash == HashCheck(key)) return bucket[i].move;
  return 0;
}

}  // namespace

int MatingMoves(int Value) { return Value > 28976 ? (30001 - Value) / 2 : 0; }

char* cp_mate(int Value, char* out) {
  if (Value > 28976) sprintf(out, "mate %d", MatingMoves(Value));
  else if (Value < -28976) sprintf(out, "mate %d", (-30000 - Value) / 2);
  else sprintf(out, "cp %d", Value);
  return out;
}

void Information(typePOS* POSITION, sint64 x, int ALPHA, int Value, int BETA) {
  typePOS* const P = POSITION;
  sint64 nodes, tbhits;
  Totals(P, nodes, tbhits);
  const sint64 time = x / 1000;
  const sint64 nps = time ? nodes / time * 1000 : 0;
  // Only the MultiPV root fills the lines itself; every other root shows its
  // best line alone, whatever the option says.
  const int lines = MULTI_PV_ROOT ? MULTI_PV : 1;
  if (!MULTI_PV_ROOT) MPV[0] = {ROOT_BEST_MOVE, Value};

  if (!MPV[0].move) {
    // A MultiPV iteration stopped before its first line: the lines of the
    // iteration before stand, and a best move from them is played.
    if (MULTI_PV_ROOT && ROOT_BEST_MOVE) return;
    // No move to show (no legal move, or stopped before the first): the score alone.
    SEND("info multipv 1 time %lld nodes %lld nps %lld score %s depth %d\n", (long long)time, (long long)nodes,
         (long long)nps, cp_mate(Value, STRING2), ROOT_DEPTH / 2);
    return;
  }
  static char pv[MAX_PV_MOVES * 6 + 8];
  for (int k = 0; k < lines && MPV[k].move; k++) {
    uint64 seen[MAX_PV_MOVES + 1];
    int nSeen = 0, made = 0;
    uint32 made_moves[MAX_PV_MOVES];
    char M[8];
    strcpy(pv, Notate(MPV[k].move, M));
    seen[nSeen++] = P->DYN->HASH;
    uint32 m = MPV[k].move & 0x7fff;
    for (;;) {
      if (!PlayLegal(P, m)) break;
      made_moves[made++] = m;
      const uint64 key = P->DYN->HASH;
      bool repeated = false;
      for (int i = 0; i < nSeen; i++) repeated |= seen[i] == key;
      if (repeated) break;
      seen[nSeen++] = key;
      m = StoredMove(key);
      if (!m || !Valid(P, m) || made >= MAX_PV_MOVES || P->DYN->reversible > 100) break;
      strcat(pv, " ");
      strcat(pv, Notate(m, M));
    }
    while (made) Undo(P, made_moves[--made]);

    const int v = MPV[k].Value;
    strcpy(STRING3, v <= ALPHA ? " upperbound" : v >= BETA ? " lowerbound" : "");
    char line[64];
    snprintf(line, sizeof line, " tbhits %lld", (long long)tbhits);
    SEND("info multipv %d time %lld nodes %lld nps %lld%s score %s%s depth %d pv %s\n", k + 1, (long long)time,
         (long long)nodes, (long long)nps, tbhits ? line : "", cp_mate(v, STRING2), STRING3, ROOT_DEPTH / 2, pv);
  }
}

void Info(sint64 x) {
  sint64 nodes, tbhits;
  Totals(REPORT_POSITION, nodes, tbhits);
  LAST_MESSAGE = x;
  const sint64 time = x / 1000;
  const sint64 nps = time ? nodes / time * 1000 : 0;
  const sint64 cpu = (sint64)(ProcessorClock() - INIT_CLOCK);
  const int load = x > 0 ? (int)((double)cpu / (double)x * 1000) : 0;
  char line[64];
  snprintf(line, sizeof line, " tbhits %lld", (long long)tbhits);
  SEND("info time %lld nodes %lld nps %lld%s cpuload %d\n", (long long)time, (long long)nodes, (long long)nps,
       tbhits ? line : "", load);
}

void OutputBestMove(typePOS* POSITION) {
  char line[BESTMOVE_TEXT_SIZE];
  SEND("%s", BestMoveText(POSITION, line));
}

char* BestMoveText(typePOS* POSITION, char* line) {
  typePOS* const P = POSITION;
  char M1[8], M2[8];
  if (!ROOT_BEST_MOVE) {
    strcpy(line, "bestmove NULL\n");
    return line;
  }
  const uint32 best = ROOT_BEST_MOVE & 0x7fff;
  uint32 ponder = 0;
  if (PlayLegal(P, best)) {
    const uint64 key = P->DYN->HASH;
    const typePVHash* pv = PVHashTable + ((uint32)key & 0xfffc);
    for (int i = 0; i < 4 && !ponder; i++)
      if (pv[i].hash == key) {
        ponder = pv[i].move;
        break;
      }
    if (!ponder) ponder = SearchPonderMove(P);
    if (ponder && Valid(P, ponder) && PlayLegal(P, ponder)) Undo(P, ponder);
    else ponder = 0;
    Undo(P, best);
  }
  // Without a ponder move (the best move ends the game, or nothing answers it)
  // the line names the best move alone: a GUI sends a ponder move back.
  if (ponder) snprintf(line, BESTMOVE_TEXT_SIZE, "bestmove %s ponder %s\n", Notate(best, M1), Notate(ponder, M2));
  else snprintf(line, BESTMOVE_TEXT_SIZE, "bestmove %s\n", Notate(best, M1));
  return line;
}
