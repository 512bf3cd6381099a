// Threads, position pools, locks and split points of the parallel search.
//
// With TitanicMode the search runs on CPUS_SIZE threads: thread 0 is the
// controlling thread (the command loop, the root and every clock or input
// check), threads 1 to CPUS_SIZE - 1 are workers created at the first search
// that asks for them and parked between searches. A thread that reaches a suitable node
// while others are idle publishes the node's move picker in a split point,
// gives each idle thread (and itself) a copy of the position from its own
// pool of records, and all of them take moves from the shared picker.
//
// Lock order: SMP_VELB first; then a split point's splock, or the padlock of
// a position record (one at a time, parents before their children); a
// thread's condition mutex last, only to signal or wait. Every wait re-tests its condition under the condition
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
#include "base/thread_count.h"

// The pools grow with the thread count of the search. Each thread has its
// position records: the root or its share of a split point, and one more for
// every split point it helps below its own (more threads, deeper nesting).
// A thread's records and the workers are made the first time a search asks
// for that many threads, and kept. Split points: four per thread, at least
// sixteen; a split point takes every idle thread.
inline int RecordsPerThread(int threads) { return threads <= 16 ? 8 : threads / 2; }
inline int SplitPointsFor(int threads) { return threads <= 4 ? 16 : 4 * threads; }
constexpr int MAX_SPLIT_POINTS = 4 * MAX_CPUS;

// The split rules (README, "Split rules", has the measurements that chose
// them). A build may set other values (-DSPLIT_DEPTH_CUT=... and the others)
// to measure them with tools/smp_compare.sh.
//
// Least remaining depth (half-plies) at which a node offers its moves to idle
// threads: below it a share of the moves is too small to pay for the copy.
#ifndef SPLIT_DEPTH_CUT
#define SPLIT_DEPTH_CUT 12
#endif
#ifndef SPLIT_DEPTH_ALL
#define SPLIT_DEPTH_ALL 10
#endif
#ifndef SPLIT_DEPTH_PV
#define SPLIT_DEPTH_PV 10
#endif
// 1: a node tries to split again before each further move while threads are
// idle (0: one attempt per node).
#ifndef SPLIT_RETRY
#define SPLIT_RETRY 1
#endif
// 1: cut and all split points prune and reduce their moves as the node
// searches do (0: every move searched, reduced by its place in the picker).
#ifndef SPLIT_PRUNE
#define SPLIT_PRUNE 0
#endif
// 1: a master waiting for its split point helps only the threads working
// for it (0: any split may take it).
#ifndef SPLIT_HELP_OWN
#define SPLIT_HELP_OWN 0
#endif

// Node types of a split point.
enum : sint32 { SPLIT_PV = 1, SPLIT_ALL = 2, SPLIT_CUT = 3 };

struct SPLITPUNKT {
  sint32 alpha;      // PV points: raised whenever a thread finds a better move
  sint32 beta;       // cut and all points: the node's bound VALUE
  sint32 depth;
  sint32 node_type;
  sint32 value;      // the result: alpha (PV) or beta - 1 at first, beta on a fail-high
  uint32 move;       // the move that failed high
  uint32 good_move;  // PV points: best move so far
  uint32 childs;     // threads inside the split point's search
  sint32 count;      // moves gone through at the node, the split point's included
  typeNEXT* MOVE_PICK;  // the split node's picker, in the splitting thread's frame
  uint8 tot;            // failed high: no thread takes another move
  uint8 abandoned;      // a thread left on a stop: its moves' results are missing
  uint8 aktiv;          // the slot is in use
  pthread_mutex_t splock;  // guards every field above and every picker call
};

// The engine's half of a position record (typePOS::smp).
struct typeSplitLinks {
  pthread_mutex_t padlock;  // guards the stop flag and the links below
  uint8 used;               // the record is taken (under SMP_VELB)
  std::atomic<sint32> child_count;  // threads still working below this record's split point
  typePOS* parent;                  // the record this copy was split from
  typePOS* children[MAX_CPUS];      // per thread, its copy below this record's split point
  SPLITPUNKT* SplitPoint;           // the split point this copy belongs to
};

// Holds a mutex for the scope (also while an exception leaves it).
class SmpLock {
 public:
  explicit SmpLock(pthread_mutex_t* m) : m_(m) { pthread_mutex_lock(m_); }
  ~SmpLock() { pthread_mutex_unlock(m_); }
  SmpLock(const SmpLock&) = delete;
  SmpLock& operator=(const SmpLock&) = delete;

 private:
  pthread_mutex_t* m_;
};

// Unwinds a worker's frames back to its idle loop when it is told to park.
struct WorkerRecall {};

// Per thread, the pool of records used for the root and for split copies
// (empty until a search has asked for the thread).
std::span<typePOS> PoolRecords(int cpu);
// The split points of the current thread count.
std::span<SPLITPUNKT> SplitPoints();
// What each thread works on; none means idle and available (read without a
// lock as a hint, changed under SMP_VELB).
extern std::atomic<typePOS*> WORKING[MAX_CPUS];
// Threads waiting for work (read without a lock as a hint).
extern std::atomic<sint32> SMP_FREE;

// At engine start-up: the pools, locks and split points. No thread yet.
void rp_init();
// At the start of a search with TitanicMode: creates the workers the first
// time, wakes those below CPUS_SIZE and returns the record the root search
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
// True when a split is worth trying: the parallel search is on and some
// thread waits for work.
inline bool velb_idle() { return SETTINGS.titanic_mode && SMP_FREE.load(std::memory_order_relaxed) != 0; }

// Used by the split-point searches.
void velb_fail_high(SPLITPUNKT* sp, typePOS* POSITION, uint32 m);
void thread_halt(typePOS* POSITION);
void velb_search(typePOS* POSITION);
// A thread's entry into the split point of its record, and its leaving it:
// the last thread to leave stores the point's result in the hash.
void velb_join(typePOS* POSITION);
void velb_leave(typePOS* POSITION);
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

// Node and tablebase-hit totals of the records of threads below CPUS_SIZE.
void velb_totals(sint64& nodes, sint64& tbhits);
// The greatest height any thread's record reached in the current search.
int velb_seldepth();
// The position whose counters the reports total (the one being searched).
extern typePOS* REPORT_POSITION;
// Nodes and tablebase hits of the search on P, summed over the threads of a
// parallel search.
void Totals(const typePOS* P, sint64& nodes, sint64& tbhits);
// The greatest height reached by the search on P, over every thread.
int SelDepth(const typePOS* P);
// Nodes searched so far by the current search, the total the reports show.
sint64 SearchedNodes();
// Workers taking part in the current search (besides thread 0).
int velb_active_workers();
// Splits made since the search started.
uint64 velb_splits();
// Split points in use (for tests).
int velb_split_points_in_use();
