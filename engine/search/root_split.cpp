/*
 * Searches the root's late moves on several threads at once and brings what they find back to the
 * root state. SplitRoot fills the shared record and offers the moves; a thread that joins enters
 * RootSMP and takes moves by index until none is left, the point is closed or the thread is
 * stopped. Two locks divide the work: the split point's guards the move counter and the closing
 * flag, the record's guards the scores and the best move. Neither is held while a move is
 * searched.
 */
#include "search/root_split.h"

#include "base/clock.h"
#include "base/settings.h"
#include "search/report.h"
#include "search/root_analysis.h"
#include "search/root_steps.h"
#include "search/search_control.h"

namespace {

template <Color Us, bool ANALYSIS> void RootShareSearch(typePOS* POSITION) {
  typePOS* const P = POSITION;
  SPLITPUNKT* sp = P->smp->SplitPoint;
  RootShare& rs = *sp->root;
  for (;;) {
    int i, alpha;
    {
      SmpTimedLock s(&sp->splock, (int)P->cpu, true);
      if (sp->tot || sp->count >= sp->root_moves) return;
      i = sp->count++;
    }
    {
      SmpLock l(&rs.lock);
      // A snapshot: another thread may raise the shared value during this search, so the score is
      // compared with it again below.
      alpha = rs.alpha;
    }
    const uint32 mv = rs.moves[i];
    bool check, beat = false;
    const int nd = MakeRootMove<Us>(P, mv, rs.depth, check);
    if (ANALYSIS) {
      if (P->cpu == 0) AnalysisCurrmove(mv, i + 1, rs.depth);
    } else if (P->cpu == 0 && SETTINGS.send_curr_move && rs.depth > 21) {
      SendCurrmove(mv, i + 1);
    }
    const int v = ANALYSIS ? AnalysisScout<Us>(P, alpha, rs.BETA, nd, check)
                           : RootScout<Us>(P, alpha, rs.BETA, nd, check, [&] { beat = true; });
    UndoMove<Us>(P, mv);
    // A halted search has no usable score; searched[i] stays false and the move keeps its old sort
    // key.
    if (Stopped(P)) return;
    bool best = false;
    {
      SmpLock l(&rs.lock);
      rs.searched[i] = true;
      // With ALPHA 10 and a snapshot of 20, a score of 30 is kept as 30, while a returned 20 is
      // entered as 10.
      rs.result[i] = v > alpha ? v : rs.ALPHA;
      if (v > rs.top) rs.top = v;
      if (beat) rs.battle = true;
      if (v > rs.alpha) {
        rs.alpha = v;
        rs.best_move = mv;
        rs.fresh = best = true;
      }
    }
    if (best && rs.store) HashLower(rs.key, mv, rs.depth, v);
    if (best && v >= rs.BETA) {
      // The window failed high: the other threads stop.
      {
        SmpTimedLock s(&sp->splock, (int)P->cpu, true);
        // Tested again under the lock, so that one thread alone closes the point and stops the
        // others.
        if (sp->tot || Stopped(P)) return;
        sp->tot = 1;
      }
      velb_stop_siblings(P);
      return;
    }
    if (P->cpu == 0) TakeOverRootShare();
  }
}

}  // namespace

template <Color Us> void RootSMP(typePOS* POSITION) {
  if (POSITION->smp->SplitPoint->root->analysis) RootShareSearch<Us, true>(POSITION);
  else RootShareSearch<Us, false>(POSITION);
}

template void RootSMP<WHITE>(typePOS*);
template void RootSMP<BLACK>(typePOS*);

void TakeOverRootShare() {
  RootShare* rs = CONTROL.root_share;
  if (!rs) return;
  uint32 mv;
  int v;
  bool fresh, battle;
  {
    SmpLock l(&rs->lock);
    // Copied out under the lock, so that the report below runs without holding up the other
    // threads.
    fresh = rs->fresh;
    rs->fresh = false;
    battle = rs->battle;
    mv = rs->best_move;
    v = rs->alpha;
  }
  typeRootState& root = CONTROL.root;
  if (battle && !rs->analysis) {
    root.battle_move = true;
    root.easy_move = false;
  }
  if (!fresh) return;
  root.best_move = mv;
  root.score = v;
  root.depth = rs->depth;
  if (!rs->analysis) {
    // With a previous score of 40, a score of 14 counts as falling and 15 does not.
    root.bad_move = v < root.previous - 25;
    if (root.bad_move) root.easy_move = false;
  }
  if (v >= rs->BETA) return;
  // The line is walked on a copy: the root record stays as the threads that
  // join the point copy it.
  if (typePOS* C = velb_borrow_copy(rs->root)) {
    Information(C, (sint64)(GetClock() - root.start_clock), rs->ALPHA, v, rs->BETA);
    velb_release_copy(C);
  }
}

template <Color Us, bool ANALYSIS>
bool SplitRoot(typePOS* POSITION, int next, int ALPHA, int BETA, int alpha, int depth, bool store, int& best) {
  typePOS* const P = POSITION;
  RootShare& rs = CONTROL.root_split;
  int count = 0;
  {
    SmpLock l(&rs.lock);
    for (; CONTROL.root.move_list[count].move; count++) {
      rs.moves[count] = CONTROL.root.move_list[count].move & 0x7fff;
      rs.searched[count] = false;
    }
    rs.root = P;
    rs.ALPHA = ALPHA;
    rs.BETA = BETA;
    rs.depth = depth;
    rs.store = store;
    rs.analysis = ANALYSIS;
    rs.key = P->DYN->HASH;
    rs.alpha = alpha;
    rs.top = NO_VALUE;
    rs.best_move = 0;
    rs.fresh = rs.battle = false;
  }
  // Published for thread 0's stop checks while the point runs, and withdrawn
  // however it ends.
  struct Publish {
    explicit Publish(RootShare& rs) { CONTROL.root_share = &rs; }
    ~Publish() { CONTROL.root_share = nullptr; }
  } publish(rs);
  if (!VELB_SPLIT_ROOT(P, &rs, depth, next, count)) return false;
  // Picks up what came in after thread 0's last check; root_share must still be set here, or the
  // call returns at once.
  TakeOverRootShare();
  // The score goes above the move word, offset by 0x8000 so that negative scores sort below
  // positive ones: -30 gives 0x7fe2, 20 gives 0x8014.
  for (int i = next; i < count; i++)
    if (rs.searched[i])
      CONTROL.root.move_list[i].move = rs.moves[i] | ((uint32)(rs.result[i] + 0x8000) << 16);
  if (rs.top > best) best = rs.top;
  return true;
}

template bool SplitRoot<WHITE, false>(typePOS*, int, int, int, int, int, bool, int&);
template bool SplitRoot<BLACK, false>(typePOS*, int, int, int, int, int, bool, int&);
template bool SplitRoot<WHITE, true>(typePOS*, int, int, int, int, int, bool, int&);
template bool SplitRoot<BLACK, true>(typePOS*, int, int, int, int, int, bool, int&);
