#include "uci/search_driver.h"

#include <sched.h>

#include <cstdio>
#include <cstring>

#include "search/search_control.h"
#include "smp/SMP.h"
#include "base/settings.h"
#include "time/go_limits.h"
#include "search/stop_check.h"
#include "base/clock.h"
#include "base/output.h"
#include "uci/input.h"
#include "board/make_move.h"
#include "search/report.h"
#include "board/set_position.h"
#include "tablebase/Tarno_glue.h"
#include "tablebase/SyzygyRootMoves.h"
#include "tablebase/TripleRootMoves.h"
#include "search/top_analysis.h"
#include "search/top_node.h"
#include "hash/Zobrist.h"

namespace {

// An infinite or ponder search that ended by itself waits for `stop` (or
// `ponderhit`) before its bestmove line. Every command is honoured meanwhile,
// so the answer is fixed first: a new position or game cannot change it.
void AnswerAfterWait(typePOS* P, const char* best) {
  if (CONTROL.go.infinite || CONTROL.go.ponder) {
    CONTROL.waiting = true;
    while (CONTROL.waiting && !CONTROL.stop && (CONTROL.go.infinite || !CONTROL.go.ponder_hit)) Input(P);
    CONTROL.waiting = false;
  }
  SEND("%s", best);
}

}  // namespace

void Search(typePOS* POSITION) {
  typePOS* const P = POSITION;
  NEW_GAME = false;
  SetSmpSearch(false);
  CONTROL.root.start_clock = GetClock();
  CONTROL.root.init_clock = ProcessorClock();
  CONTROL.go.ponder_hit = false;
  CONTROL.root.score = CONTROL.root.depth = 0;
  CONTROL.root.best_move = 0;
  SetReportPosition(P);
  CONTROL.multi_pv_root = false;

  // Keys of the game so far and of the current position, for repetitions.
  P->StackHeight = (uint64)-1;
  for (typeDYNAMIC* p = P->DYN_ROOT; p <= P->DYN; p++) P->STACK[++P->StackHeight] = p->HASH;
  CONTROL.node_check = 0;
  P->nodes = 0;
  ResetReports(P);

  if (CONTROL.root.analysing) {
    // In analysis a game position counts for repetition only once it occurred twice.
    const long current = P->DYN - P->DYN_ROOT;
    for (long i = 0; i < current; i++) {
      bool again = false;
      for (long j = i + 2; j < current && !again; j += 2) again = P->DYN_ROOT[j].HASH == P->DYN_ROOT[i].HASH;
      if (!again) P->STACK[i] = 0;
    }
    for (typeDYNAMIC* p = P->DYN_ROOT + 1; p <= P->DYN; p++) p->move = 0;
  }

  // Collapse the stack: the current record becomes the first searched one.
  P->RootGamePly = GamePly(P) - 1;
  if (P->DYN != P->DYN_ROOT + 1) memcpy(P->DYN_ROOT + 1, P->DYN, sizeof(typeDYNAMIC));
  memset(P->DYN_ROOT + 2, 0, 254 * sizeof(typeDYNAMIC));
  memset(P->DYN_ROOT, 0, sizeof(typeDYNAMIC));
  P->DYN = P->DYN_ROOT + 1;
  P->height = 0;

  IncrementAge();
  SETTINGS.search_tarno_bases = true;
  CONTROL.root.keep.active = CONTROL.root.keep.scored = false;
  // A root in a registered total base is answered from the tables, unless
  // the GUI's searchmoves leave the tables' move out: then the search chooses.
  uint32 tableMove;
  int tableScore;
  if (TarnoFare(P, &tableMove, &tableScore) && SearchMoveAllowed(tableMove)) {
    TableAnswer(P, (sint64)(GetClock() - CONTROL.root.start_clock), tableMove, tableScore);
    char best[BESTMOVE_TEXT_SIZE], move[8];
    snprintf(best, sizeof best, "bestmove %s\n", Notate(tableMove, move));
    AnswerAfterWait(P, best);
    return;
  }

  // A root the triple bases answer is searched without them, among the moves
  // that keep its result (and the GUI's searchmoves, where they restrict).
  // A root the Syzygy tables cover is searched among the moves that keep
  // their result under the fifty-move rule.
  const uint32* gui = SearchMovesGiven() ? CONTROL.go.search_moves : nullptr;
  if (!KeepSyzygyRootResult(P, gui)) KeepTripleRootResult(P, gui);

  CONTROL.root.previous = -30000;
  CONTROL.root.easy_move = false;
  P->tbhits = 0;
  CONTROL.jump_is_set = true;
  CONTROL.halt_pending = false;
  // With TitanicMode the search runs on thread 0's first pool record and the
  // other threads join it at split points.
  SetSmpSearch(SETTINGS.titanic_mode);
  CONTROL.node_check_shift = !SmpSearch() || !CONTROL.go.nodes || SETTINGS.cpus < 2 ? 0 : SETTINGS.cpus == 2 ? 1 : 2;
  // With more threads than the cores it may run on, thread 0 has only its
  // share of a core, and its checks would come that much later in time: the
  // interval shrinks with the share (to an eighth at most).
  cpu_set_t cores;
  if (SmpSearch() && sched_getaffinity(0, sizeof cores, &cores) == 0) {
    int shift = 0;
    while (shift < 3 && ((uint64)CPU_COUNT(&cores) << shift) < SETTINGS.cpus) shift++;
    if (shift > CONTROL.node_check_shift) CONTROL.node_check_shift = shift;
  }
  typePOS* const R = SmpSearch() ? velb_init_smp(P) : P;
  try {
    if (R->wtm) TopWhite(R);
    else TopBlack(R);
  } catch (const SearchHalted&) {
  }
  if (SmpSearch()) velb_end_smp();
  CONTROL.jump_is_set = false;
  CONTROL.root.previous_depth = CONTROL.root.depth;

  // A halt leaves the moves of the abandoned line on the stack.
  while (R == P && P->DYN > P->DYN_ROOT + 1) {
    if (P->DYN->move) Undo(P, P->DYN->move);
    else UndoNull(P);
  }
  FinalReport(P, (sint64)(GetClock() - CONTROL.root.start_clock));

  // A limit of the go command (depth, nodes, mate) ending the search is no
  // stop request: an infinite or ponder search still waits.
  char best[BESTMOVE_TEXT_SIZE];
  BestMoveText(P, best);
  if (CONTROL.limit_reached) CONTROL.stop = false;
  AnswerAfterWait(P, best);
}
