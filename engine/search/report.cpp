#include "search/report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "eval/evaluation.h"
#include "search/search_control.h"
#include "smp/SMP.h"
#include "base/settings.h"
#include "search/stop_check.h"
#include "base/clock.h"
#include "base/output.h"
#include "board/make_move.h"
#include "hash/Zobrist.h"
#include "search/ponder_move.h"
#include "search/top_analysis.h"

void ResetReports(typePOS* POSITION) {
  CONTROL.report = {};
  SetSelDepth(POSITION, 0);
}

namespace {

constexpr int MAX_PV_MOVES = 251;

// FNV-1a over the text, continuing from h.
uint64 Mix(uint64 h, const char* text) {
  for (; *text; text++) h = (h ^ (uint8)*text) * 0x100000001b3ULL;
  return h;
}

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

int MatingMoves(int Value) { return Value > 28976 && Value <= 30000 ? (30001 - Value) / 2 : 0; }

char* cp_mate(int Value, char* out) {
  // Only a score inside the range tells a mate's distance.
  if (Value > 28976 && Value <= 30000) sprintf(out, "mate %d", MatingMoves(Value));
  else if (Value < -28976 && Value >= -30000) sprintf(out, "mate %d", (-30000 - Value) / 2);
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
  const int lines = CONTROL.multi_pv_root ? SETTINGS.multi_pv : 1;
  if (!CONTROL.multi_pv_root) CONTROL.mpv[0] = {CONTROL.root.best_move, Value};
  char score[32];

  if (!CONTROL.mpv[0].move) {
    // A MultiPV iteration stopped before its first line: the lines of the
    // iteration before stand, and a best move from them is played.
    if (CONTROL.multi_pv_root && CONTROL.root.best_move) return;
    // No move to show (no legal move, or stopped before the first): the score alone.
    SEND("info multipv 1 time %lld nodes %lld nps %lld score %s depth %d\n", (long long)time, (long long)nodes,
         (long long)nps, cp_mate(Value, score), CONTROL.root.depth / 2);
    return;
  }
  const int seldepth = SelDepth(P);
  std::string block;
  uint64 said = 0xcbf29ce484222325ULL;
  for (int k = 0; k < lines && CONTROL.mpv[k].move; k++) {
    uint64 seen[MAX_PV_MOVES + 1];
    int nSeen = 0, made = 0;
    uint32 made_moves[MAX_PV_MOVES];
    char M[8], pv[MAX_PV_MOVES * 6 + 8];
    strcpy(pv, Notate(CONTROL.mpv[k].move, M));
    seen[nSeen++] = P->DYN->HASH;
    uint32 m = CONTROL.mpv[k].move & 0x7fff;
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

    const int v = CONTROL.mpv[k].Value;
    const char* bound = v <= ALPHA ? " upperbound" : v >= BETA ? " lowerbound" : "";
    // A root the tables answer shows their result, found at depth 1 at least.
    const int shown = RootReportScore(v);
    const int depth = CONTROL.root.keep.scored && CONTROL.root.depth < 2 ? 1 : CONTROL.root.depth / 2;
    char head[96], hits[32] = "";
    if (tbhits) snprintf(hits, sizeof hits, " tbhits %lld", (long long)tbhits);
    // What the line says apart from its time and rate: a block that says the
    // same as the one before it is not sent again.
    snprintf(head, sizeof head, "info multipv %d nodes %lld", k + 1, (long long)nodes);
    std::string rest = std::string(hits) + " seldepth " + std::to_string(seldepth) + " score " + cp_mate(shown, score) +
                       bound + " depth " + std::to_string(depth) + " pv " + pv + "\n";
    said = Mix(Mix(said, head), rest.c_str());
    snprintf(head, sizeof head, "info multipv %d time %lld nodes %lld nps %lld", k + 1, (long long)time,
             (long long)nodes, (long long)nps);
    block += head + rest;
  }
  if (CONTROL.report.shown && CONTROL.report.said == said) return;
  CONTROL.report = {true, said, CONTROL.root.best_move, CONTROL.root.depth, ALPHA, Value, BETA};
  SEND("%s", block.c_str());
}

void FinalReport(typePOS* POSITION, sint64 x) {
  // The root's score may be the bound of a window being searched again: what
  // is known is the last line shown for the move, with its bound.
  const typeReportLog& r = CONTROL.report;
  if (r.shown && r.move == CONTROL.root.best_move && r.depth == CONTROL.root.depth && CONTROL.root.best_move)
    Information(POSITION, x, r.alpha, r.value, r.beta);
  else
    Information(POSITION, x, -32767, CONTROL.root.score, 32767);
}

void TableAnswer(typePOS* POSITION, sint64 x, uint32 move, int score) {
  sint64 nodes, tbhits;
  Totals(POSITION, nodes, tbhits);
  const sint64 time = x / 1000;
  const sint64 nps = time ? nodes / time * 1000 : 0;
  char M[8], text[32];
  // One look at the tables answers the root: one hit, one ply.
  SEND("info multipv 1 time %lld nodes %lld nps %lld tbhits 1 seldepth 1 score %s depth 1 pv %s\n", (long long)time,
       (long long)nodes, (long long)nps, cp_mate(score, text), Notate(move, M));
}

void Info(sint64 x) {
  sint64 nodes, tbhits;
  Totals(ReportPosition(), nodes, tbhits);
  CONTROL.last_message = x;
  const sint64 time = x / 1000;
  const sint64 nps = time ? nodes / time * 1000 : 0;
  const sint64 cpu = (sint64)(ProcessorClock() - CONTROL.root.init_clock);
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
  if (!CONTROL.root.best_move) {
    strcpy(line, "bestmove NULL\n");
    return line;
  }
  const uint32 best = CONTROL.root.best_move & 0x7fff;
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
