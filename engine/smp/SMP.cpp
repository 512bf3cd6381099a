#include "smp/SMP.h"

#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "hash/thread_tables.h"
#include "base/output.h"

SearchThreads SEARCH_THREADS;

namespace {

SearchThreads& Pool() { return SEARCH_THREADS; }
SearchThread& Thread(int cpu) { return SEARCH_THREADS.thread[cpu]; }

constexpr int IDLE_PARENT_CHILDREN = 123;

// Under the pool lock: counts thread cpu in the free threads or takes it off.
void CountFree(int cpu, bool free) {
  SearchThread& t = Thread(cpu);
  if (t.counted_free == free) return;
  t.counted_free = free;
  Pool().free += free ? 1 : -1;
}

// Whether idle thread i may take a share of a split by thread me: a master
// waiting for its own split point helps only the threads working for it.
bool MayHelp(int i, int me) {
  if (!SPLIT_HELP_OWN) return true;
  const typePOS* w = Thread(i).waiting_at;
  return !w || w == &Pool().idle_parent || w->smp->children[me] != nullptr;
}

// Thread 0 waiting at a split point keeps the clock and the input watched.
constexpr long POLL_NANOSECONDS = 1000000;

inline typeSplitLinks& Links(typePOS* p) { return *p->smp; }
inline int Threads() { return (int)SETTINGS.cpus; }
inline std::span<typePOS> Records(int cpu) { return {Thread(cpu).records, (size_t)Thread(cpu).record_count}; }

// Gives thread cpu at least `count` records (its old ones, none in use, go).
void PoolReserve(int cpu, int count) {
  SearchThread& t = Thread(cpu);
  if (t.record_count >= count) return;
  typeDYNAMIC* stacks = (typeDYNAMIC*)calloc((size_t)count * MAX_STACK, sizeof(typeDYNAMIC));
  typePOS* records = (typePOS*)calloc((size_t)count, sizeof(typePOS));
  if (!stacks || !records) ERROR_END("no memory for the position records of the search threads");
  typeSplitLinks* links = new typeSplitLinks[count];
  for (int i = 0; i < count; i++) {
    typePOS* p = &records[i];
    p->DYN_ROOT = p->DYN = stacks + (size_t)i * MAX_STACK;
    p->cpu = (uint64)cpu;
    p->smp = &links[i];
    typeSplitLinks& l = links[i];
    l.used = 0;
    l.child_count = 0;
    l.parent = nullptr;
    for (typePOS*& c : l.children) c = nullptr;
    l.SplitPoint = nullptr;
  }
  if (t.record_count) {
    delete[] t.links;
    free(t.records);
    free(t.stacks);
  }
  t.record_count = count;
  t.records = records;
  t.links = links;
  t.stacks = stacks;
}

void Signal(int cpu) {
  SearchThread& t = Thread(cpu);
  SmpLock c(&t.cond_mutex);
  pthread_cond_signal(&t.cond);
}

// The split node into a record of another pool: the board part, the node's
// ply record and the one before it, and the keys for repetitions.
void CopyNode(typePOS* to, const typePOS* from) {
  memcpy((void*)to, (const void*)from, offsetof(typePOS, DYN));
  memcpy((void*)to->DYN_ROOT, (const void*)(from->DYN - 1), 2 * sizeof(typeDYNAMIC));
  to->DYN = to->DYN_ROOT + 1;
  uint64 keys = from->StackHeight + 1;
  if (keys > (uint64)MAX_STACK) keys = 0;  // no key stack (StackHeight -1)
  memcpy(to->STACK, from->STACK, keys * sizeof(uint64));
  to->StackHeight = from->StackHeight;
}

// Under the pool lock: a record of thread cpu that is not in use (none when
// all are taken).
typePOS* FreeRecord(int cpu) {
  for (typePOS& p : Records(cpu))
    if (!Links(&p).used) return &p;
  return nullptr;
}

// Under the pool lock: record C becomes a share of split point sp, a copy of
// its split node with no children of its own yet.
void TakeShare(typePOS* C, typePOS* node, SPLITPUNKT* sp) {
  typeSplitLinks& CL = Links(C);
  CL.used = 1;
  SetStop(C, false);
  for (typePOS*& c : CL.children) c = nullptr;
  CopyNode(C, node);
  CL.parent = node;
  CL.SplitPoint = sp;
}

// Under the pool lock: whether record p is the record `below` or lies below
// it in the tree of split points.
bool Below(const typePOS* p, const typePOS* below) {
  for (; p; p = p->smp->parent)
    if (p == below) return true;
  return false;
}

// Under the pool lock: thread cpu, which has nothing to do, joins the running
// split point with the most depth left that still has moves. A master
// waiting at PARENT joins only points below it when SPLIT_JOIN is 2.
bool JoinRunning(int cpu, const typePOS* PARENT) {
  SearchThread& t = Thread(cpu);
  if (!SPLIT_JOIN || t.working || t.exit || Pool().ending || PARENT->smp->child_count == 0) return false;
  typePOS* C = FreeRecord(cpu);
  if (!C) return false;
  const bool own = SPLIT_JOIN == 2 && PARENT != &Pool().idle_parent;
  bool skip[MAX_SPLIT_POINTS] = {};
  const std::span<SPLITPUNKT> points = SplitPoints();
  for (;;) {
    SPLITPUNKT* best = nullptr;
    for (SPLITPUNKT& s : points) {
      if (!s.aktiv || skip[&s - points.data()] || (best && s.depth <= best->depth)) continue;
      const typePOS* node = s.node;
      if (Stopped(node) || node->smp->child_count == 0 || node->smp->children[cpu]) continue;
      if (own && !Below(node, PARENT)) continue;
      best = &s;
    }
    if (!best) return false;
    {
      // Taken only while a thread is still inside and the picker has moves,
      // so that the last thread to leave is one that saw every move.
      SmpTimedLock s(&best->splock, cpu, true);
      if (best->tot || !best->childs || !HasMovesLeft(best)) {
        skip[best - points.data()] = true;
        continue;
      }
      best->childs++;
    }
    typePOS* node = best->node;
    TakeShare(C, node, best);
    {
      SmpLock p(&node->smp->padlock);
      node->smp->children[cpu] = C;
      node->smp->child_count++;
    }
    t.working = C;
    Pool().joins++;
#if SMP_STATS
    t.stats.joins++;
#endif
    return true;
  }
}

void thread_init(int cpu) {
  SearchThreads& pool = Pool();
  SearchThread& t = Thread(cpu);
  {
    SmpLock g(&pool.lock);
    pool.started++;
  }
  uint64 answered = 0;
  for (;;) {
    try {
      for (;;) {
        while (pool.ending) sched_yield();
        {
          SmpLock w(&t.wakeup_lock);
          while (t.wake_count == answered) pthread_cond_wait(&t.wakeup, &t.wakeup_lock);
          answered = t.wake_count;
        }
        {
          SmpLock g(&pool.lock);
          pool.active++;
        }
        thread_stall(&pool.idle_parent, cpu);
      }
    } catch (const WorkerRecall&) {
      // Back at the resume point: every frame of the abandoned work is gone.
      SmpLock g(&pool.lock);
      pool.active--;
    }
  }
}

void* velb_thread(void* cpu) {
  thread_init((int)(intptr_t)cpu);
  return nullptr;
}

// Polls `ready` for SPLIT_SPIN microseconds at most, yielding the core
// between polls.
template <class Ready> void PollBriefly(Ready ready) {
  timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    for (int i = 0; i < 16; i++) {
      if (ready()) return;
      sched_yield();
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    if ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) >= SPLIT_SPIN * 1000L) return;
  }
}

// Thread 0 waits at its split point: every millisecond it runs the stop
// check, which may end the search by the halt (no lock is held then).
template <class Ready> void WaitPolling(typePOS* PARENT, Ready ready) {
  SearchThread& t = Thread(0);
  for (;;) {
    {
      SmpLock c(&t.cond_mutex);
      if (!ready()) {
        timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += POLL_NANOSECONDS;
        if (until.tv_nsec >= 1000000000L) {
          until.tv_sec++;
          until.tv_nsec -= 1000000000L;
        }
        pthread_cond_timedwait(&t.cond, &t.cond_mutex, &until);
      }
    }
    if (ready()) return;
    if (Pool().split_search.check) Pool().split_search.check(PARENT, 0);
  }
}

}  // namespace

void rp_init(SplitSearch search) {
  SearchThreads& pool = Pool();
  pool.split_search = search;
  if (pool.ready) return;  // the pools live for the whole run
  pool.ready = true;
  for (SearchThread& t : pool.thread) {
    pthread_mutex_init(&t.cond_mutex, nullptr);
    pthread_cond_init(&t.cond, nullptr);
    pthread_mutex_init(&t.wakeup_lock, nullptr);
    pthread_cond_init(&t.wakeup, nullptr);
    t.wake_count = 0;
    t.working = nullptr;
    t.exit = false;
  }
  pool.started = 1;
  pool.active = 1;
  for (SPLITPUNKT& sp : pool.split_points) sp.aktiv = 0;
  pool.idle_parent.smp = &pool.idle_links;
  pool.idle_links.child_count = IDLE_PARENT_CHILDREN;
}

typePOS* velb_init_smp(typePOS* POSITION) {
  SearchThreads& pool = Pool();
  const int n = Threads();
  pool.watched_node_limit = 0;
  cpu_set_t cores;
  pool.poll = sched_getaffinity(0, sizeof cores, &cores) == 0 && n <= CPU_COUNT(&cores);
  pool.free = 0;
  pool.splits = 0;
  pool.joins = 0;
  pool.root_splits = 0;
  for (SearchThread& t : pool.thread) t.counted_free = false;
  for (int cpu = 0; cpu < n; cpu++) PoolReserve(cpu, RecordsPerThread(n));
  ThreadTablesReserve(n);
  for (int cpu = 0; cpu < n; cpu++)
    for (typePOS& p : Records(cpu)) {
      Links(&p).used = 0;
      p.nodes = p.tbhits = 0;
      p.seldepth = 0;
    }
  for (SPLITPUNKT& sp : pool.split_points) sp.aktiv = 0;
  for (int cpu = 0; cpu < n; cpu++) {
    Thread(cpu).working = nullptr;
    Thread(cpu).exit = false;
  }
  pool.idle_links.child_count = IDLE_PARENT_CHILDREN;

  for (; pool.created < n; pool.created++) {
    const int cpu = pool.created;
    if (pthread_create(&Thread(cpu).handle, nullptr, velb_thread, (void*)(intptr_t)cpu))
      ERROR_END("no search thread could be started");
    pthread_detach(Thread(cpu).handle);
  }
  while (pool.started < pool.created) sched_yield();
  for (int cpu = 1; cpu < n; cpu++) {
    SearchThread& t = Thread(cpu);
    SmpLock w(&t.wakeup_lock);
    t.wake_count++;
    pthread_cond_signal(&t.wakeup);
  }
  while (pool.active < n) sched_yield();

  // The root record: a copy of the command loop's position, whose stack the
  // search driver has collapsed to the root; the records after it start
  // empty as the driver's own do.
  typePOS* R = &Records(0)[0];
  typeSplitLinks& L = Links(R);
  L.used = 1;
  SetStop(R, false);
  CopyNode(R, POSITION);
  memset((void*)(R->DYN_ROOT + 2), 0, 254 * sizeof(typeDYNAMIC));
  L.child_count = 0;
  L.parent = nullptr;
  for (typePOS*& c : L.children) c = nullptr;
  L.SplitPoint = nullptr;
  Thread(0).working = R;
  return R;
}

#if SMP_STATS
namespace {
inline int IterationSlot(int d) { return d < SMP_STATS_ITERATIONS ? d : SMP_STATS_ITERATIONS - 1; }
// Under the statistics' lock: the running iteration's time closes at `now`,
// with the waits still going on.
void EndIteration(SmpIterationStats& it, uint64 now) {
  if (it.current > 0) {
    const int d = IterationSlot(it.current);
    it.wall_ns[d] += now - it.since_ns;
    for (uint64& since : it.waiting_since)
      if (since) {
        it.wait_ns[d] += now - (since > it.since_ns ? since : it.since_ns);
        since = now;
      }
  }
  it.current = 0;
}
}  // namespace

void SmpStatsIteration(int plies) {
  SmpIterationStats& it = Pool().iterations;
  SmpLock g(&it.lock);
  const uint64 now = SmpNanoseconds();
  EndIteration(it, now);
  it.since_ns = now;
  it.current = plies > 0 ? plies : 1;
}

void SmpStatsWait(int cpu, bool begins) {
  SmpIterationStats& it = Pool().iterations;
  SmpLock g(&it.lock);
  const uint64 now = SmpNanoseconds();
  uint64& since = it.waiting_since[cpu];
  if (!begins && since && it.current > 0)
    it.wait_ns[IterationSlot(it.current)] += now - (since > it.since_ns ? since : it.since_ns);
  since = begins ? now : 0;
}
#endif

void velb_end_smp() {
  SearchThreads& pool = Pool();
  const int n = Threads();
  pool.ending = true;
  {
    SmpLock g(&pool.lock);
    for (int cpu = 1; cpu < n; cpu++) Thread(cpu).exit = true;
  }
  do {
    for (int cpu = 1; cpu < n; cpu++) Signal(cpu);
    for (int cpu = 0; cpu < n; cpu++)
      for (typePOS& p : Records(cpu)) SetStop(&p, true);
    sched_yield();
  } while (pool.active > 1);
  {
    SmpLock g(&pool.lock);
    for (int cpu = 0; cpu < n; cpu++) {
      for (typePOS& p : Records(cpu)) Links(&p).used = 0;
      Thread(cpu).working = nullptr;
    }
    for (SPLITPUNKT& sp : pool.split_points) {
      SmpLock s(&sp.splock);
      sp.aktiv = 0;
    }
    pool.free = 0;
    for (SearchThread& t : pool.thread) t.counted_free = false;
  }
  pool.ending = false;
#if SMP_STATS
  for (int cpu = 0; cpu < n; cpu++) {
    const SmpThreadStats& s = Thread(cpu).stats;
    fprintf(stderr,
            "smp-stats thread %d: wait %llu us (own split point %llu us), pool lock %llu us (%llu), split lock %llu us (%llu), "
            "work %llu us, work nodes %llu, splits %llu, joins %llu, lock skips %llu\n",
            cpu, (unsigned long long)(s.wait_ns / 1000), (unsigned long long)(s.wait_own_ns / 1000),
            (unsigned long long)(s.pool_lock_ns / 1000),
            (unsigned long long)s.pool_locks, (unsigned long long)(s.split_lock_ns / 1000),
            (unsigned long long)s.split_locks, (unsigned long long)(s.work_ns / 1000),
            (unsigned long long)s.work_nodes, (unsigned long long)s.splits, (unsigned long long)s.joins,
            (unsigned long long)s.lock_skips);
  }
  SmpIterationStats& it = pool.iterations;
  SmpLock g(&it.lock);
  EndIteration(it, SmpNanoseconds());
  for (int d = 1; d < SMP_STATS_ITERATIONS; d++)
    if (it.wall_ns[d])
      fprintf(stderr, "smp-stats iteration %d: %llu us, idle threads %.2f of %d\n", d,
              (unsigned long long)(it.wall_ns[d] / 1000), (double)it.wait_ns[d] / (double)it.wall_ns[d], n);
#endif
}

namespace {

// What a split point starts with.
struct SplitStart {
  typeNEXT* pick;
  RootShare* root;
  int depth, beta, alpha, node_type, count, root_moves;
};

bool Split(typePOS* POSITION, const SplitStart& start, int* r) {
  if (!POSITION->smp) return false;  // only pool records split
  SearchThreads& pool = Pool();
  const int n = Threads();
  const int me = (int)POSITION->cpu;
  typeSplitLinks& PL = Links(POSITION);
  SPLITPUNKT* sp = nullptr;
  {
    // A node that finds the pool lock taken goes on with its next move and
    // tries again then: the holder is most likely a split taking the idle
    // threads, and a queue of nodes at the lock would only find them gone.
    // The root, which splits once per iteration, waits for it.
    SmpTryLock g(&pool.lock, me, !SPLIT_TRYLOCK || start.node_type == SPLIT_ROOT);
    if (!g.owns()) return false;
    int idle = 0;
    while (idle < n && Thread(idle).working) idle++;
    if (Stopped(POSITION) || idle == n) return false;
    PL.child_count = 0;
    Thread(me).working = nullptr;
    for (SPLITPUNKT& s : SplitPoints())
      if (!s.aktiv) {
        sp = &s;
        break;
      }
    if (!sp) {
      Thread(me).working = POSITION;
      return false;
    }
    {
      SmpLock s(&sp->splock);
      sp->alpha = start.alpha;
      sp->beta = start.beta;
      sp->depth = start.depth;
      sp->node_type = start.node_type;
      sp->count = start.count;
      sp->root_moves = start.root_moves;
      sp->value = start.node_type == SPLIT_PV || start.node_type == SPLIT_ROOT ? start.alpha : start.beta - 1;
      sp->tot = sp->abandoned = 0;
      sp->aktiv = 1;
      sp->move = sp->good_move = sp->childs = 0;
      sp->MOVE_PICK = start.pick;
      sp->root = start.root;
      sp->node = POSITION;
    }
    int made = 0, others = 0;
    for (typePOS*& c : PL.children) c = nullptr;
    for (int i = 0; i < n; i++) {
      if (Thread(i).working || (i != me && !MayHelp(i, me))) continue;
      if (SPLIT_THREADS_MAX && i != me && others + 1 >= SPLIT_THREADS_MAX) continue;
      typePOS* C = FreeRecord(i);
      if (!C) continue;  // all its records are taken
      TakeShare(C, POSITION, sp);
      PL.children[i] = C;
      PL.child_count++;
      made++;
      if (i != me) others++;
    }
    // No other thread could take a share: the node goes on alone.
    if (!others) {
      for (typePOS*& c : PL.children)
        if (c) {
          Links(c).used = 0;
          c = nullptr;
        }
      PL.child_count = 0;
      Thread(me).working = POSITION;
      SmpLock s(&sp->splock);
      sp->aktiv = 0;
      return false;
    }
    pool.splits++;
    if (start.node_type == SPLIT_ROOT) pool.root_splits++;
#if SMP_STATS
    Thread(me).stats.splits++;
#endif
    {
      SmpLock s(&sp->splock);
      sp->childs = (uint32)made;
    }
    for (int i = 0; i < n; i++)
      if (PL.children[i]) {
        Thread(i).working = PL.children[i];
        CountFree(i, false);
        Signal(i);
      }
  }
  try {
    thread_stall(POSITION, me);
  } catch (...) {
    // Leaving the node abnormally (a halt, or a recalled worker): the picker
    // in this frame must never be called again, and the other threads below
    // the node stop.
    {
      SmpLock s(&sp->splock);
      sp->tot = 1;
    }
    {
      SmpTimedLock g(&pool.lock, me, false);
      thread_halt(POSITION);
    }
    throw;
  }
  SmpTimedLock g(&pool.lock, me, false);
  SmpLock s(&sp->splock);
  *r = sp->value;
  // The node's move for the levels above (internal iterative deepening reads
  // it): the one that failed high, else at PV points the one that raised alpha.
  POSITION->DYN[1].move = (uint16)(sp->value >= sp->beta ? sp->move : sp->node_type == SPLIT_PV ? sp->good_move : 0);
  sp->aktiv = 0;
  return true;
}

}  // namespace

bool VELB_SPLIT(typePOS* POSITION, typeNEXT* NextMove, int depth, int beta, int alpha, int node_type, int* r,
                int count) {
  return Split(POSITION, {NextMove, nullptr, depth, beta, alpha, node_type, count, 0}, r);
}

bool VELB_SPLIT_ROOT(typePOS* POSITION, RootShare* root, int depth, int next, int moves) {
  int r;
  return Split(POSITION, {nullptr, root, depth, 0, 0, SPLIT_ROOT, next, moves}, &r);
}

typePOS* velb_borrow_copy(typePOS* node) {
  SmpLock g(&Pool().lock);
  typePOS* C = FreeRecord(0);
  if (!C) return nullptr;
  // Taken as a share of no split point, with no parent: nobody stops it or
  // counts it below a split.
  TakeShare(C, node, nullptr);
  Links(C).parent = nullptr;
  Links(C).child_count = 0;
  return C;
}

void velb_release_copy(typePOS* copy) {
  SmpLock g(&Pool().lock);
  Links(copy).used = 0;
}

#if SMP_STATS
uint64 SmpNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint64)now.tv_sec * 1000000000ULL + (uint64)now.tv_nsec;
}
SmpThreadStats& SmpStats(int cpu) { return Thread(cpu).stats; }
#endif

std::span<typePOS> PoolRecords(int cpu) { return Records(cpu); }

std::span<SPLITPUNKT> SplitPoints() { return {Pool().split_points, (size_t)SplitPointsFor(Threads())}; }

void velb_watch_node_limit(sint64 limit) {
  if (Pool().watched_node_limit.load(std::memory_order_relaxed) != limit) Pool().watched_node_limit = limit;
}

void velb_node_limit_pause(typePOS* POSITION) {
  for (;;) {
    const sint64 limit = Pool().watched_node_limit.load();
    if (!limit || Stopped(POSITION) || SearchedNodes() < limit) return;
    const timespec pause = {0, 100000};
    nanosleep(&pause, nullptr);
  }
}

void thread_stall(typePOS* PARENT, int cpu) {
  SearchThreads& pool = Pool();
  SearchThread& t = Thread(cpu);
  typeSplitLinks& PL = Links(PARENT);
  auto ready = [&] { return t.working != nullptr || PL.child_count == 0 || t.exit; };
  typePOS* outer;
  {
    SmpTimedLock g(&pool.lock, cpu, false);
    outer = t.waiting_at;
    t.waiting_at = PARENT;
  }
  struct Restore {
    SearchThread& t;
    typePOS* outer;
    ~Restore() {
      SmpLock g(&Pool().lock);
      t.waiting_at = outer;
    }
  } restore{t, outer};
  for (;;) {
    {
      SmpTimedLock g(&pool.lock, cpu, false);
      if (!t.working && !JoinRunning(cpu, PARENT)) CountFree(cpu, true);
    }
    if (!ready()) {
#if SMP_STATS
      const uint64 since = SmpNanoseconds();
      SmpStatsWait(cpu, true);
#endif
      if (SPLIT_SPIN && pool.poll) PollBriefly(ready);
      if (cpu == 0) {
        WaitPolling(PARENT, ready);
      } else {
        SmpLock c(&t.cond_mutex);
        while (!ready()) pthread_cond_wait(&t.cond, &t.cond_mutex);
      }
#if SMP_STATS
      t.stats.wait_ns += SmpNanoseconds() - since;
      SmpStatsWait(cpu, false);
      if (PARENT != &pool.idle_parent) t.stats.wait_own_ns += SmpNanoseconds() - since;
#endif
    }
    if (t.exit) {
      t.working = nullptr;
      throw WorkerRecall{};
    }
    typePOS* W;
    {
      SmpTimedLock g(&pool.lock, cpu, false);
      CountFree(cpu, false);
      W = t.working;
      if (!W) {  // every child of PARENT has finished
        t.working = PARENT;
        return;
      }
    }
#if SMP_STATS
    const uint64 since = SmpNanoseconds(), nodes = ReadNodes(W);
    pool.split_search.search(W);
    t.stats.work_ns += SmpNanoseconds() - since;
    t.stats.work_nodes += ReadNodes(W) - nodes;
#else
    pool.split_search.search(W);
#endif
    {
      SmpTimedLock g(&pool.lock, cpu, false);
      typePOS* parent = Links(W).parent;
      typeSplitLinks& L = Links(parent);
      {
        SmpLock p(&L.padlock);
        if (--L.child_count == 0) Signal((int)parent->cpu);
        L.children[cpu] = nullptr;
      }
      t.working = nullptr;
      Links(W).used = 0;
    }
  }
}

// Every change of the child links is made under the pool lock, which the
// callers hold: each record's padlock is taken alone, parent before child, so
// that no two padlocks are ever held at once.
void thread_halt(typePOS* POSITION) {
  typePOS* children[MAX_CPUS];
  {
    SmpLock p(&Links(POSITION).padlock);
    SetStop(POSITION, true);
    memcpy(children, Links(POSITION).children, sizeof children);
  }
  for (typePOS* c : children)
    if (c) thread_halt(c);
}

void velb_stop_siblings(typePOS* POSITION) {
  SmpTimedLock g(&Pool().lock, (int)POSITION->cpu, false);
  typePOS* parent = Links(POSITION).parent;
  typePOS* siblings[MAX_CPUS];
  {
    SmpLock p(&Links(parent).padlock);
    if (Stopped(POSITION)) return;
    memcpy(siblings, Links(parent).children, sizeof siblings);
  }
  for (typePOS* c : siblings)
    if (c && c != POSITION) thread_halt(c);
}

void velb_totals(sint64& nodes, sint64& tbhits) {
  const int n = Threads();
  for (int cpu = 0; cpu < n; cpu++)
    for (const typePOS& p : Records(cpu)) {
      nodes += (sint64)ReadNodes(&p);
      tbhits += (sint64)ReadTbHits(&p);
    }
}

int velb_seldepth() {
  int deepest = 0;
  const int n = Threads();
  for (int cpu = 0; cpu < n; cpu++)
    for (const typePOS& p : Records(cpu))
      if (ReadSelDepth(&p) > deepest) deepest = ReadSelDepth(&p);
  return deepest;
}

void Totals(const typePOS* P, sint64& nodes, sint64& tbhits) {
  // A pool record counts with the command loop's record, whose own counts
  // come from the root before and after the search.
  const typePOS* base = P && P->smp ? ReportPosition() : P;
  nodes = base ? (sint64)ReadNodes(base) : 0;
  tbhits = base ? (sint64)ReadTbHits(base) : 0;
  if (SmpSearch()) velb_totals(nodes, tbhits);
}

int SelDepth(const typePOS* P) {
  const typePOS* base = P && P->smp ? ReportPosition() : P;
  int deepest = base ? ReadSelDepth(base) : 0;
  if (P && ReadSelDepth(P) > deepest) deepest = ReadSelDepth(P);
  if (SmpSearch() && velb_seldepth() > deepest) deepest = velb_seldepth();
  return deepest;
}

sint64 SearchedNodes() {
  sint64 nodes, tbhits;
  Totals(ReportPosition(), nodes, tbhits);
  return nodes;
}

int velb_active_workers() { return Pool().active - 1; }

uint64 velb_splits() {
  SmpLock g(&Pool().lock);
  return Pool().splits;
}

uint64 velb_joins() {
  SmpLock g(&Pool().lock);
  return Pool().joins;
}

uint64 velb_root_splits() {
  SmpLock g(&Pool().lock);
  return Pool().root_splits;
}

int velb_split_points_in_use() {
  int n = 0;
  for (SPLITPUNKT& sp : Pool().split_points) {
    SmpLock s(&sp.splock);
    n += sp.aktiv;
  }
  return n;
}
