// Threads, position pools, locks and split points of the parallel search.
//
// With TitanicMode the search runs on SETTINGS.cpus threads: thread 0 is the
// controlling thread (the command loop, the root and every clock or input
// check), threads 1 to SETTINGS.cpus - 1 are workers created at the first search
// that asks for them and parked between searches. A thread that reaches a suitable node
// while others are idle publishes the node's move picker in a split point,
// gives each idle thread (and itself) a copy of the position from its own
// pool of records, and all of them take moves from the shared picker.
//
// All of it is one record, SEARCH_THREADS (below): the threads' records,
// the split points, the locks and the counters. This folder knows nothing of
// the search itself: the search hands the pool, at start-up, the function
// that searches a thread's share of a split point and the check thread 0
// runs while it waits (SplitSearch).
//
// Lock order: the pool lock (SearchThreads::lock) first; then a split
// point's splock, or the padlock of a position record (one at a time,
// parents before their children); a thread's condition mutex last, only to
// signal or wait. Every wait re-tests its condition under the condition
// mutex, and every state change is made before the signal, so no wake-up is
// lost.
//
// Workers never read input or the clock. They stop through the stop flags of
// their records and through their exit flag, which makes a waiting worker
// abandon every frame of its work (WorkerRecall) and return to its idle loop.
#pragma once
#include <pthread.h>

#include <atomic>
#include <span>

#include "moves/next_move.h"
#include "position.h"
#include "base/settings.h"
#include "smp/smp_mutex.h"

// The pools grow with the thread count of the search. Each thread has its
// position records: the root or its share of a split point, and one more for
// every split point it helps below its own (more threads, deeper nesting).
// A thread's records and the workers are made the first time a search asks
// for that many threads, and kept. Split points: four per thread, at least
// sixteen; a split point takes every idle thread.
inline int RecordsPerThread(int threads) { return threads <= 16 ? 8 : threads / 2; }
inline int SplitPointsFor(int threads) { return threads <= 4 ? 16 : 4 * threads; }
constexpr int MAX_SPLIT_POINTS = 4 * MAX_CPUS;

// 1: a master waiting for its split point helps only the threads working
// for it (0: any split may take it). The README's "Split rules" has the
// measurement; a build may set it with -DSPLIT_HELP_OWN=1.
#ifndef SPLIT_HELP_OWN
#define SPLIT_HELP_OWN 0
#endif
// The most threads a split point takes at once, its splitting thread
// included (0: every idle thread).
#ifndef SPLIT_THREADS_MAX
#define SPLIT_THREADS_MAX 0
#endif
// A thread with nothing to do joins a running split point that still has
// moves, the one with the most depth left (0: it waits until a node splits).
// 2: a master waiting for its own split point joins only split points below
// it, an idle worker any; 1: either joins any.
#ifndef SPLIT_JOIN
#define SPLIT_JOIN 2
#endif
// 1: a node's split attempt gives up when the pool lock is taken (the node
// tries again before its next move); 0: it waits for the lock.
#ifndef SPLIT_TRYLOCK
#define SPLIT_TRYLOCK 1
#endif

// 1: each thread counts where its time goes (waiting for work, taking the
// pool and split-point locks, searching shares), the waits are also summed
// per iteration of the root's deepening, and every search's end prints the
// totals on standard error. For measurements only
// (-DSMP_STATS=1); release builds carry none of it.
#ifndef SMP_STATS
#define SMP_STATS 0
#endif

// A thread without work first polls for this many microseconds before it
// sleeps on its condition (0: it sleeps at once): a share of a split point
// usually comes within that time, and waking a sleeping thread takes far
// longer. It yields the core at every poll, and polls only while the search
// has no more threads than the cores it may run on: with more, a polling
// thread would hold up one that has work. The README's "Split rules" has
// the measurements.
#ifndef SPLIT_SPIN
#define SPLIT_SPIN 500
#endif

// Node types of a split point. A root point hands out the root moves by
// their place in the root list instead of a picker.
enum : sint32 { SPLIT_PV = 1, SPLIT_ALL = 2, SPLIT_CUT = 3, SPLIT_ROOT = 4 };

// The search's record of a root split point (its results and the root's
// window); the pool only carries it.
struct RootShare;

struct SPLITPUNKT {
  sint32 alpha;      // PV points: raised whenever a thread finds a better move
  sint32 beta;       // cut and all points: the node's bound VALUE
  sint32 depth;
  sint32 node_type;
  sint32 value;      // the result: alpha (PV) or beta - 1 at first, beta on a fail-high
  uint32 move;       // the move that failed high
  uint32 good_move;  // PV points: best move so far
  uint32 childs;     // threads given a share and not yet gone
  sint32 count;      // moves gone through at the node, the split point's included
                     // (root points: the place of the next root move to hand out)
  sint32 root_moves;    // root points: the moves of the root list
  typeNEXT* MOVE_PICK;  // the split node's picker, in the splitting thread's frame (none at the root)
  RootShare* root;      // root points: the search's record, in the splitting thread's frame
  typePOS* node;        // the split node's record (the splitting thread's), left alone while the point runs
  uint8 tot;            // failed high: no thread takes another move
  uint8 abandoned;      // a thread left on a stop: its moves' results are missing
  uint8 aktiv;          // the slot is in use
  SmpMutex splock;  // guards every field above and every picker call
};

// The engine's half of a position record (typePOS::smp).
struct typeSplitLinks {
  SmpMutex padlock;  // guards the stop flag and the links below
  uint8 used;               // the record is taken (under the pool lock)
  std::atomic<sint32> child_count;  // threads still working below this record's split point
  typePOS* parent;                  // the record this copy was split from
  typePOS* children[MAX_CPUS];      // per thread, its copy below this record's split point
  SPLITPUNKT* SplitPoint;           // the split point this copy belongs to
};

inline void SmpAcquire(pthread_mutex_t* m) { pthread_mutex_lock(m); }
inline void SmpAcquire(SmpMutex* m) { m->lock(); }
inline void SmpRelease(pthread_mutex_t* m) { pthread_mutex_unlock(m); }
inline void SmpRelease(SmpMutex* m) { m->unlock(); }

// Holds a mutex for the scope (also while an exception leaves it).
template <class M> class SmpLock {
 public:
  explicit SmpLock(M* m) : m_(m) { SmpAcquire(m_); }
  ~SmpLock() { SmpRelease(m_); }
  SmpLock(const SmpLock&) = delete;
  SmpLock& operator=(const SmpLock&) = delete;

 private:
  M* m_;
};

#if SMP_STATS
// Where one thread's time went since the engine started (nanoseconds).
struct alignas(64) SmpThreadStats {
  uint64 pool_lock_ns = 0, pool_locks = 0;    // taking the pool lock
  uint64 split_lock_ns = 0, split_locks = 0;  // taking split-point locks
  uint64 wait_ns = 0;                         // waiting for work or for its split point's end
  uint64 wait_own_ns = 0;                     // of it, a master's waiting at its own split point
  uint64 work_ns = 0, work_nodes = 0;         // searching shares (their own splits and waits in the time)
  uint64 splits = 0, joins = 0;               // splits it made, running points it joined
  uint64 lock_skips = 0;                      // split attempts that found the pool lock taken
};
uint64 SmpNanoseconds();
SmpThreadStats& SmpStats(int cpu);
// The iterations' share of the waits: per iteration (plies), its time and
// all threads' waits in it, since the engine started.
constexpr int SMP_STATS_ITERATIONS = 64;
struct SmpIterationStats {
  SmpMutex lock;        // guards the fields below
  int current = 0;      // the iteration now searched (0: none)
  uint64 since_ns = 0;  // its start
  uint64 wall_ns[SMP_STATS_ITERATIONS] = {};
  uint64 wait_ns[SMP_STATS_ITERATIONS] = {};
  uint64 waiting_since[MAX_CPUS] = {};  // per thread, the start of its wait (0: none)
};
// Thread 0 at the start of each iteration of the root's deepening.
void SmpStatsIteration(int plies);
// A thread's wait for work begins and ends: its time goes to the iterations
// it spans.
void SmpStatsWait(int cpu, bool begins);
// Holds a mutex for the scope, counting the time taken to get it.
template <class M> class SmpTimedLock {
 public:
  SmpTimedLock(M* m, int cpu, bool split) : m_(m) {
    const uint64 t = SmpNanoseconds();
    SmpAcquire(m_);
    SmpThreadStats& s = SmpStats(cpu);
    (split ? s.split_lock_ns : s.pool_lock_ns) += SmpNanoseconds() - t;
    (split ? s.split_locks : s.pool_locks)++;
  }
  ~SmpTimedLock() { SmpRelease(m_); }
  SmpTimedLock(const SmpTimedLock&) = delete;
  SmpTimedLock& operator=(const SmpTimedLock&) = delete;

 private:
  M* m_;
};
#else
template <class M> class SmpTimedLock : public SmpLock<M> {
 public:
  SmpTimedLock(M* m, int, bool) : SmpLock<M>(m) {}
};
inline void SmpStatsIteration(int) {}
#endif

// Holds a mutex for the scope: waits for it when `wait`, else takes it only
// if it is free (owns() tells). Counted as the pool lock when SMP_STATS.
class SmpTryLock {
 public:
  SmpTryLock(SmpMutex* m, int cpu, bool wait) {
#if SMP_STATS
    const uint64 t = SmpNanoseconds();
#endif
    m_ = wait ? (m->lock(), m) : m->try_lock() ? m : nullptr;
#if SMP_STATS
    SmpThreadStats& s = SmpStats(cpu);
    s.pool_lock_ns += SmpNanoseconds() - t;
    s.pool_locks++;
    if (!m_) s.lock_skips++;
#else
    (void)cpu;
#endif
  }
  ~SmpTryLock() {
    if (m_) m_->unlock();
  }
  bool owns() const { return m_ != nullptr; }
  SmpTryLock(const SmpTryLock&) = delete;
  SmpTryLock& operator=(const SmpTryLock&) = delete;

 private:
  SmpMutex* m_;
};

// Unwinds a worker's frames back to its idle loop when it is told to park.
struct WorkerRecall {};

// What the search gives the pool: the search of a thread's share of the
// split point its record belongs to, and the stop check thread 0 runs every
// millisecond while it waits at a split point (it may end the search by
// throwing; no lock is held then).
struct SplitSearch {
  void (*search)(typePOS* POSITION);
  void (*check)(typePOS* POSITION, int depth);
};

// One thread of the parallel search: its records, what it works on and how
// it is woken. Thread 0 changes `records` only between searches, with every
// worker parked.
struct SearchThread {
  int record_count = 0;
  typePOS* records = nullptr;        // the root or split copies
  typeSplitLinks* links = nullptr;   // their engine halves
  typeDYNAMIC* stacks = nullptr;     // their ply stacks
  // What the thread works on; none means idle and available (read without a
  // lock as a hint, changed under the pool lock).
  std::atomic<typePOS*> working{nullptr};
  // Set under the pool lock: the worker abandons its work and parks.
  std::atomic<bool> exit{false};
  // Under the pool lock: the thread is counted in SearchThreads::free. A
  // thread counts only while it waits without work; the splitting thread
  // that hands it a share takes it off at once, so that nodes do not spend
  // their split attempts on threads that are already busy but not yet awake.
  bool counted_free = false;
  // Under the pool lock: the record whose split it waits for in its
  // innermost thread_stall (the pool's idle parent for an idle worker).
  typePOS* waiting_at = nullptr;
  pthread_t handle{};
  // Signalled when work arrives or its split point's last helper leaves.
  pthread_mutex_t cond_mutex;
  pthread_cond_t cond;
  // A parked worker waits here for the next search. Under wakeup_lock: the
  // wake-ups sent; it parks until the count moves past the last one it
  // answered, so a wake-up sent before it parks is not lost.
  pthread_mutex_t wakeup_lock;
  pthread_cond_t wakeup;
  uint64 wake_count = 0;
#if SMP_STATS
  SmpThreadStats stats;
#endif
};

// The parallel search's one shared record: owned by the engine for the
// whole run, set up by rp_init, reached by every thread of the search.
struct SearchThreads {
  SearchThread thread[MAX_CPUS];
  SPLITPUNKT split_points[MAX_SPLIT_POINTS];  // the first SplitPointsFor(threads) are in use
  // Guards the child links of the records, `working`, the records' `used`
  // flags, the split-point slots and the fields marked for it.
  SmpMutex lock;
  // Threads waiting for work (read without a lock as a hint).
  std::atomic<sint32> free{0};
  std::atomic<sint32> active{1};   // threads in the current search, thread 0 included
  std::atomic<sint32> started{1};  // 1 + the workers that have started
  std::atomic<bool> ending{false};  // velb_end_smp runs: workers do not park yet
  int created = 1;                 // 1 + the workers created so far (thread 0 only)
  bool ready = false;              // rp_init has run
  uint64 splits = 0;               // under the lock: splits made in the current search
  uint64 joins = 0;                // under the lock: threads that joined running split points
  uint64 root_splits = 0;          // under the lock: of the splits, those at the root
  // The node limit the workers watch (0: none), set by thread 0.
  std::atomic<sint64> watched_node_limit{0};
  // The dummy parent of idle workers: it always has children, so an idle
  // worker never believes its work is finished.
  typePOS idle_parent;
  typeSplitLinks idle_links;
  // The current search runs on the pools (set by the search driver).
  bool searching = false;
  // The position whose counters the reports total (the one being searched).
  typePOS* report_position = nullptr;
  SplitSearch split_search{};
  // Whether threads without work poll before they sleep in the current
  // search: only while each thread has a core of its own (set by thread 0
  // before the workers wake).
  bool poll = false;
#if SMP_STATS
  SmpIterationStats iterations;
#endif
};
extern SearchThreads SEARCH_THREADS;

// Per thread, the pool of records used for the root and for split copies
// (empty until a search has asked for the thread).
std::span<typePOS> PoolRecords(int cpu);
// The split points of the current thread count.
std::span<SPLITPUNKT> SplitPoints();
// What thread cpu works on (none: idle).
inline typePOS* Working(int cpu) { return SEARCH_THREADS.thread[cpu].working.load(); }
// Threads waiting for work.
inline int FreeThreads() { return SEARCH_THREADS.free.load(); }
// Whether the current search runs on the pools, and the position whose
// counters its reports total.
inline bool SmpSearch() { return SEARCH_THREADS.searching; }
inline void SetSmpSearch(bool on) { SEARCH_THREADS.searching = on; }
inline void SetReportPosition(typePOS* P) { SEARCH_THREADS.report_position = P; }
inline typePOS* ReportPosition() { return SEARCH_THREADS.report_position; }

// At engine start-up: the pools, locks and split points, and the search the
// threads run at split points. No thread yet.
void rp_init(SplitSearch search);
// At the start of a search with TitanicMode: creates the workers the first
// time, wakes those below SETTINGS.cpus and returns the record the root search
// runs on, a copy of POSITION.
typePOS* velb_init_smp(typePOS* POSITION);
// After such a search: stops every thread, waits until all workers are back
// in their idle loop and frees every record and split point.
void velb_end_smp();
// Offers the rest of the node's moves to idle threads. False when no split
// took place; true after the split point has been searched to its end, with
// its value in *r.
// `count`: the moves the node has gone through (for the split point's own
// pruning and reductions).
bool VELB_SPLIT(typePOS* POSITION, typeNEXT* NextMove, int depth, int beta, int alpha, int node_type, int* r,
                int count = 0);
// The same at the root (thread 0, on the root record): the moves from place
// `next` of the root list of `moves` go to the threads; `root` collects what
// they find. False when no split took place.
bool VELB_SPLIT_ROOT(typePOS* POSITION, RootShare* root, int depth, int next, int moves);
// Whether a split point still has moves to hand out (under its lock).
inline bool HasMovesLeft(const SPLITPUNKT* sp) {
  return sp->node_type == SPLIT_ROOT ? sp->count < sp->root_moves : sp->MOVE_PICK->phase != FASE_0;
}
// Thread 0: a copy of the position of `node`, a record of thread 0's pool
// that no search uses, to walk lines on while the threads search below
// `node` (none when every record is taken). Given back by velb_release_copy.
typePOS* velb_borrow_copy(typePOS* node);
void velb_release_copy(typePOS* copy);
// True when a split is worth trying: the parallel search is on and some
// thread waits for work.
inline bool velb_idle() { return SETTINGS.titanic_mode && SEARCH_THREADS.free.load(std::memory_order_relaxed) != 0; }

// Stops the records below POSITION's split node other than POSITION itself
// (after a fail-high at the split point), unless POSITION is stopped.
void velb_stop_siblings(typePOS* POSITION);
// Stops POSITION and every record below it.
void thread_halt(typePOS* POSITION);
// The waiting-and-working loop of thread cpu; returns when every child of
// PARENT has finished.
void thread_stall(typePOS* PARENT, int cpu);

// A `go nodes` limit watched by the workers too. Thread 0 alone decides when
// the limit stops the search, at its checks; a worker that finds the total
// past the limit at its own node checks waits there until it is stopped,
// so the search ends close to the limit even when thread 0 is not running
// (a loaded machine). Thread 0 arms it only while the root has a move to
// play, and disarms it (0) otherwise, so a waiting worker never holds up
// the move thread 0 still needs.
void velb_watch_node_limit(sint64 limit);
// A worker's node check, every WORKER_NODE_CHECK_MASK + 1 of its nodes.
constexpr uint64 WORKER_NODE_CHECK_MASK = 1023;
void velb_node_limit_pause(typePOS* POSITION);

// Node and tablebase-hit totals of the records of threads below SETTINGS.cpus.
void velb_totals(sint64& nodes, sint64& tbhits);
// The greatest height any thread's record reached in the current search.
int velb_seldepth();
// Nodes and tablebase hits of the search on P, summed over the threads of a
// parallel search.
void Totals(const typePOS* P, sint64& nodes, sint64& tbhits);
// The greatest height reached by the search on P, over every thread.
int SelDepth(const typePOS* P);
// Nodes searched so far by the current search, the total the reports show.
sint64 SearchedNodes();
// Workers taking part in the current search (besides thread 0).
int velb_active_workers();
// Splits made since the search started, and threads that joined a running
// split point since then.
uint64 velb_splits();
uint64 velb_joins();
uint64 velb_root_splits();
// Split points in use (for tests).
int velb_split_points_in_use();
