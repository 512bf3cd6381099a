#include "smp/SMP.h"

#include <sched.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hash/Zobrist.h"
#include "hash/thread_tables.h"
#include "search/node_steps.h"
#include "search/stop_check.h"
#include "base/output.h"

bool SMP_SEARCH = false;
std::atomic<typePOS*> WORKING[MAX_CPUS];
std::atomic<sint32> SMP_FREE{0};

namespace {

// A thread's pool: its records, their engine halves and their ply stacks.
// Thread 0 changes a pool only between searches, with every worker parked.
struct ThreadPool {
  int count = 0;
  typePOS* records = nullptr;
  typeSplitLinks* links = nullptr;
  typeDYNAMIC* stacks = nullptr;
};
ThreadPool POOLS[MAX_CPUS];
// The split-point pool; the first SplitPointsFor(threads) are in use.
SPLITPUNKT SPLIT_POOL[MAX_SPLIT_POINTS];
// The dummy parent of idle workers: it always has children, so an idle
// worker never believes its work is finished.
typePOS NULL_PARENT;
typeSplitLinks NULL_LINKS;
constexpr int NULL_PARENT_CHILDREN = 123;

std::atomic<bool> PTHREAD_EXIT[MAX_CPUS];
std::atomic<sint32> active_threads{1};  // threads in the current search, thread 0 included
std::atomic<sint32> init_threads{1};    // 1 + the workers that have started
std::atomic<bool> VELB_END_SMP{false};
int CREATED = 1;                        // 1 + the workers created so far
std::atomic<bool> INIT[MAX_CPUS];

struct t_args {
  int cpu;
};
pthread_t PTHREAD[MAX_CPUS];
t_args ARGS[MAX_CPUS];

pthread_mutex_t SMP_VELB = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t PTHREAD_COND_MUTEX[MAX_CPUS];
pthread_cond_t PTHREAD_COND_WAIT[MAX_CPUS];
pthread_mutex_t WAKEUP_LOCK[MAX_CPUS];
pthread_cond_t WAKEUP[MAX_CPUS];
// Under WAKEUP_LOCK: the wake-ups sent to each worker. A worker parks until
// the count moves past the last one it answered, so a wake-up sent before it
// parks is not lost.
uint64 WAKE_COUNT[MAX_CPUS];

bool POOL_READY = false;
// Under SMP_VELB: splits made in the current search.
uint64 SPLITS = 0;

// Under SMP_VELB: the thread is counted in SMP_FREE. A thread counts only
// while it waits without work; the splitting thread that hands it a share
// takes it off at once, so that nodes do not spend their one split attempt
// on threads that are already busy but not yet awake.
bool COUNTED_FREE[MAX_CPUS];
void CountFree(int cpu, bool free) {
  if (COUNTED_FREE[cpu] == free) return;
  COUNTED_FREE[cpu] = free;
  SMP_FREE += free ? 1 : -1;
}

// Under SMP_VELB: per thread, the record whose split it waits for in its
// innermost thread_stall (NULL_PARENT for an idle worker).
typePOS* WAITING_AT[MAX_CPUS];

// Whether idle thread i may take a share of a split by thread me: a master
// waiting for its own split point helps only the threads working for it.
bool MayHelp(int i, int me) {
  if (!SPLIT_HELP_OWN) return true;
  const typePOS* w = WAITING_AT[i];
  return !w || w == &NULL_PARENT || w->smp->children[me] != nullptr;
}

// The node limit the workers watch (0: none), set by thread 0.
std::atomic<sint64> WATCHED_NODE_LIMIT{0};

// Thread 0 waiting at a split point keeps the clock and the input watched.
constexpr long POLL_NANOSECONDS = 1000000;

using Lock = SmpLock;

inline typeSplitLinks& Links(typePOS* p) { return *p->smp; }
inline int Threads() { return (int)SETTINGS.cpus; }
inline std::span<typePOS> Records(int cpu) { return {POOLS[cpu].records, (size_t)POOLS[cpu].count}; }

// Gives thread cpu at least `count` records (its old ones, none in use, go).
void PoolReserve(int cpu, int count) {
  ThreadPool& pool = POOLS[cpu];
  if (pool.count >= count) return;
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
    pthread_mutex_init(&l.padlock, nullptr);
    l.used = 0;
    l.child_count = 0;
    l.parent = nullptr;
    for (typePOS*& c : l.children) c = nullptr;
    l.SplitPoint = nullptr;
  }
  if (pool.count) {
    for (int i = 0; i < pool.count; i++) pthread_mutex_destroy(&pool.links[i].padlock);
    delete[] pool.links;
    free(pool.records);
    free(pool.stacks);
  }
  pool = {count, records, links, stacks};
}

void Signal(int cpu) {
  Lock c(&PTHREAD_COND_MUTEX[cpu]);
  pthread_cond_signal(&PTHREAD_COND_WAIT[cpu]);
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

void thread_init(int cpu) {
  INIT[cpu] = true;
  {
    Lock g(&SMP_VELB);
    init_threads++;
  }
  uint64 answered = 0;
  for (;;) {
    try {
      for (;;) {
        while (VELB_END_SMP) sched_yield();
        {
          Lock w(&WAKEUP_LOCK[cpu]);
          while (WAKE_COUNT[cpu] == answered) pthread_cond_wait(&WAKEUP[cpu], &WAKEUP_LOCK[cpu]);
          answered = WAKE_COUNT[cpu];
        }
        {
          Lock g(&SMP_VELB);
          active_threads++;
        }
        thread_stall(&NULL_PARENT, cpu);
      }
    } catch (const WorkerRecall&) {
      // Back at the resume point: every frame of the abandoned work is gone.
      Lock g(&SMP_VELB);
      active_threads--;
    }
  }
}

void* velb_thread(void* A) {
  thread_init(((t_args*)A)->cpu);
  return nullptr;
}

// Thread 0 waits at its split point: every millisecond it runs the stop
// check, which may end the search by the halt (no lock is held then).
template <class Ready> void WaitPolling(typePOS* PARENT, Ready ready) {
  for (;;) {
    {
      Lock c(&PTHREAD_COND_MUTEX[0]);
      if (!ready()) {
        timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += POLL_NANOSECONDS;
        if (until.tv_nsec >= 1000000000L) {
          until.tv_sec++;
          until.tv_nsec -= 1000000000L;
        }
        pthread_cond_timedwait(&PTHREAD_COND_WAIT[0], &PTHREAD_COND_MUTEX[0], &until);
      }
    }
    if (ready()) return;
    CheckDone(PARENT, 0);
  }
}

}  // namespace

void rp_init() {
  if (POOL_READY) return;  // the pools live for the whole run
  POOL_READY = true;
  for (int cpu = 0; cpu < MAX_CPUS; cpu++) {
    pthread_mutex_init(&PTHREAD_COND_MUTEX[cpu], nullptr);
    pthread_cond_init(&PTHREAD_COND_WAIT[cpu], nullptr);
    pthread_mutex_init(&WAKEUP_LOCK[cpu], nullptr);
    pthread_cond_init(&WAKEUP[cpu], nullptr);
    WAKE_COUNT[cpu] = 0;
    INIT[cpu] = false;
    WORKING[cpu] = nullptr;
    PTHREAD_EXIT[cpu] = false;
  }
  init_threads = 1;
  active_threads = 1;
  for (SPLITPUNKT& sp : SPLIT_POOL) {
    sp.aktiv = 0;
    pthread_mutex_init(&sp.splock, nullptr);
  }
  NULL_PARENT.smp = &NULL_LINKS;
  pthread_mutex_init(&NULL_LINKS.padlock, nullptr);
  NULL_LINKS.child_count = NULL_PARENT_CHILDREN;
}

typePOS* velb_init_smp(typePOS* POSITION) {
  const int n = Threads();
  WATCHED_NODE_LIMIT = 0;
  SMP_FREE = 0;
  SPLITS = 0;
  for (bool& c : COUNTED_FREE) c = false;
  for (int cpu = 0; cpu < n; cpu++) PoolReserve(cpu, RecordsPerThread(n));
  ThreadTablesReserve(n);
  for (int cpu = 0; cpu < n; cpu++)
    for (typePOS& p : Records(cpu)) {
      Links(&p).used = 0;
      p.nodes = p.tbhits = 0;
      p.seldepth = 0;
    }
  for (SPLITPUNKT& sp : SPLIT_POOL) sp.aktiv = 0;
  for (int cpu = 0; cpu < n; cpu++) {
    WORKING[cpu] = nullptr;
    PTHREAD_EXIT[cpu] = false;
  }
  NULL_LINKS.child_count = NULL_PARENT_CHILDREN;

  for (; CREATED < n; CREATED++) {
    const int cpu = CREATED;
    ARGS[cpu].cpu = cpu;
    if (pthread_create(&PTHREAD[cpu], nullptr, velb_thread, &ARGS[cpu])) ERROR_END("no search thread could be started");
    pthread_detach(PTHREAD[cpu]);
  }
  while (init_threads < CREATED) sched_yield();
  for (int cpu = 1; cpu < n; cpu++) {
    Lock w(&WAKEUP_LOCK[cpu]);
    WAKE_COUNT[cpu]++;
    pthread_cond_signal(&WAKEUP[cpu]);
  }
  while (active_threads < n) sched_yield();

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
  WORKING[0] = R;
  return R;
}

void velb_end_smp() {
  const int n = Threads();
  VELB_END_SMP = true;
  {
    Lock g(&SMP_VELB);
    for (int cpu = 1; cpu < n; cpu++) PTHREAD_EXIT[cpu] = true;
  }
  do {
    for (int cpu = 1; cpu < n; cpu++) Signal(cpu);
    for (int cpu = 0; cpu < n; cpu++)
      for (typePOS& p : Records(cpu)) SetStop(&p, true);
    sched_yield();
  } while (active_threads > 1);
  {
    Lock g(&SMP_VELB);
    for (int cpu = 0; cpu < n; cpu++) {
      for (typePOS& p : Records(cpu)) Links(&p).used = 0;
      WORKING[cpu] = nullptr;
    }
    for (SPLITPUNKT& sp : SPLIT_POOL) {
      Lock s(&sp.splock);
      sp.aktiv = 0;
    }
    SMP_FREE = 0;
    for (bool& c : COUNTED_FREE) c = false;
  }
  VELB_END_SMP = false;
}

bool VELB_SPLIT(typePOS* POSITION, typeNEXT* NextMove, int depth, int beta, int alpha, int node_type, int* r,
                int count) {
  if (!POSITION->smp) return false;  // only pool records split
  const int n = Threads();
  const int me = (int)POSITION->cpu;
  typeSplitLinks& PL = Links(POSITION);
  SPLITPUNKT* sp = nullptr;
  {
    Lock g(&SMP_VELB);
    int idle = 0;
    while (idle < n && WORKING[idle]) idle++;
    if (Stopped(POSITION) || idle == n) return false;
    PL.child_count = 0;
    WORKING[me] = nullptr;
    for (SPLITPUNKT& s : SplitPoints())
      if (!s.aktiv) {
        sp = &s;
        break;
      }
    if (!sp) {
      WORKING[me] = POSITION;
      return false;
    }
    {
      Lock s(&sp->splock);
      sp->alpha = alpha;
      sp->beta = beta;
      sp->depth = depth;
      sp->node_type = node_type;
      sp->count = count;
      sp->value = node_type == SPLIT_PV ? alpha : beta - 1;
      sp->tot = sp->abandoned = 0;
      sp->aktiv = 1;
      sp->move = sp->good_move = sp->childs = 0;
      sp->MOVE_PICK = NextMove;
    }
    int made = 0, others = 0;
    for (typePOS*& c : PL.children) c = nullptr;
    for (int i = 0; i < n; i++) {
      if (WORKING[i] || (i != me && !MayHelp(i, me))) continue;
      typePOS* C = nullptr;
      for (typePOS& p : Records(i))
        if (!Links(&p).used) {
          C = &p;
          break;
        }
      if (!C) continue;  // all its records are taken
      typeSplitLinks& CL = Links(C);
      CL.used = 1;
      SetStop(C, false);
      for (typePOS*& c : CL.children) c = nullptr;
      CopyNode(C, POSITION);
      CL.parent = POSITION;
      CL.SplitPoint = sp;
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
      WORKING[me] = POSITION;
      Lock s(&sp->splock);
      sp->aktiv = 0;
      return false;
    }
    SPLITS++;
    for (int i = 0; i < n; i++)
      if (PL.children[i]) {
        WORKING[i] = PL.children[i];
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
      Lock s(&sp->splock);
      sp->tot = 1;
    }
    {
      Lock g(&SMP_VELB);
      thread_halt(POSITION);
    }
    throw;
  }
  Lock g(&SMP_VELB);
  Lock s(&sp->splock);
  *r = sp->value;
  // The node's move for the levels above (internal iterative deepening reads
  // it): the one that failed high, else at PV points the one that raised alpha.
  POSITION->DYN[1].move = (uint16)(sp->value >= sp->beta ? sp->move : sp->node_type == SPLIT_PV ? sp->good_move : 0);
  sp->aktiv = 0;
  return true;
}

std::span<typePOS> PoolRecords(int cpu) { return Records(cpu); }

std::span<SPLITPUNKT> SplitPoints() { return {SPLIT_POOL, (size_t)SplitPointsFor(Threads())}; }

void velb_watch_node_limit(sint64 limit) {
  if (WATCHED_NODE_LIMIT.load(std::memory_order_relaxed) != limit) WATCHED_NODE_LIMIT = limit;
}

void velb_node_limit_pause(typePOS* POSITION) {
  for (;;) {
    const sint64 limit = WATCHED_NODE_LIMIT.load();
    if (!limit || Stopped(POSITION) || SearchedNodes() < limit) return;
    const timespec pause = {0, 100000};
    nanosleep(&pause, nullptr);
  }
}

void thread_stall(typePOS* PARENT, int cpu) {
  typeSplitLinks& PL = Links(PARENT);
  auto ready = [&] { return WORKING[cpu] != nullptr || PL.child_count == 0 || PTHREAD_EXIT[cpu]; };
  typePOS* outer;
  {
    Lock g(&SMP_VELB);
    outer = WAITING_AT[cpu];
    WAITING_AT[cpu] = PARENT;
  }
  struct Restore {
    int cpu;
    typePOS* outer;
    ~Restore() {
      Lock g(&SMP_VELB);
      WAITING_AT[cpu] = outer;
    }
  } restore{cpu, outer};
  for (;;) {
    {
      Lock g(&SMP_VELB);
      if (!WORKING[cpu]) CountFree(cpu, true);
    }
    if (!ready()) {
      if (cpu == 0) {
        WaitPolling(PARENT, ready);
      } else {
        Lock c(&PTHREAD_COND_MUTEX[cpu]);
        while (!ready()) pthread_cond_wait(&PTHREAD_COND_WAIT[cpu], &PTHREAD_COND_MUTEX[cpu]);
      }
    }
    if (PTHREAD_EXIT[cpu]) {
      WORKING[cpu] = nullptr;
      throw WorkerRecall{};
    }
    typePOS* W;
    {
      Lock g(&SMP_VELB);
      CountFree(cpu, false);
      W = WORKING[cpu];
      if (!W) {  // every child of PARENT has finished
        WORKING[cpu] = PARENT;
        return;
      }
    }
    velb_search(W);
    {
      Lock g(&SMP_VELB);
      typePOS* parent = Links(W).parent;
      typeSplitLinks& L = Links(parent);
      {
        Lock p(&L.padlock);
        if (--L.child_count == 0) Signal((int)parent->cpu);
        L.children[cpu] = nullptr;
      }
      WORKING[cpu] = nullptr;
      Links(W).used = 0;
    }
  }
}

// Every change of the child links is made under SMP_VELB, which the callers
// hold: each record's padlock is taken alone, parent before child, so that no
// two padlocks are ever held at once.
void thread_halt(typePOS* POSITION) {
  typePOS* children[MAX_CPUS];
  {
    Lock p(&Links(POSITION).padlock);
    SetStop(POSITION, true);
    memcpy(children, Links(POSITION).children, sizeof children);
  }
  for (typePOS* c : children)
    if (c) thread_halt(c);
}

void velb_fail_high(SPLITPUNKT* sp, typePOS* POSITION, uint32 m) {
  {
    Lock s(&sp->splock);
    if (sp->tot || Stopped(POSITION)) return;
    sp->tot = 1;
    sp->move = m;
    sp->value = sp->beta;
  }
  if (!POSITION->sq[TO(m)] && !(m & 0x6000)) HistoryGood(POSITION, m, sp->depth);
  if (sp->node_type == SPLIT_ALL) HashLowerALL(POSITION, m, sp->depth, sp->beta);
  else HashLower(POSITION->DYN->HASH, m, sp->depth, sp->beta);
  Lock g(&SMP_VELB);
  typePOS* parent = Links(POSITION).parent;
  typePOS* siblings[MAX_CPUS];
  {
    Lock p(&Links(parent).padlock);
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

typePOS* REPORT_POSITION = nullptr;

void Totals(const typePOS* P, sint64& nodes, sint64& tbhits) {
  // A pool record counts with the command loop's record, whose own counts
  // come from the root before and after the search.
  const typePOS* base = P && P->smp ? REPORT_POSITION : P;
  nodes = base ? (sint64)ReadNodes(base) : 0;
  tbhits = base ? (sint64)ReadTbHits(base) : 0;
  if (SMP_SEARCH) velb_totals(nodes, tbhits);
}

int SelDepth(const typePOS* P) {
  const typePOS* base = P && P->smp ? REPORT_POSITION : P;
  int deepest = base ? ReadSelDepth(base) : 0;
  if (P && ReadSelDepth(P) > deepest) deepest = ReadSelDepth(P);
  if (SMP_SEARCH && velb_seldepth() > deepest) deepest = velb_seldepth();
  return deepest;
}

sint64 SearchedNodes() {
  sint64 nodes, tbhits;
  Totals(REPORT_POSITION, nodes, tbhits);
  return nodes;
}

int velb_active_workers() { return active_threads - 1; }

uint64 velb_splits() {
  Lock g(&SMP_VELB);
  return SPLITS;
}

int velb_split_points_in_use() {
  int n = 0;
  for (SPLITPUNKT& sp : SPLIT_POOL) {
    Lock s(&sp.splock);
    n += sp.aktiv;
  }
  return n;
}
