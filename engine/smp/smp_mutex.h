// The lock of the thread pool, of a split point and of a position record.
// Held for a few hundred nanoseconds at most, taken hundreds of thousands of
// times a second by every thread: a waiting thread spins on it, pausing,
// and after a while yields its core at each look (with more threads than
// cores the holder may be waiting for that core), where a futex-based mutex
// would put it to sleep and make the next holder pay the wake-up.
#pragma once
#include <sched.h>

#include <atomic>

class SmpMutex {
 public:
  void lock() {
    for (unsigned spins = 0;;) {
      if (!held_.exchange(true, std::memory_order_acquire)) return;
      while (held_.load(std::memory_order_relaxed)) {
        if (++spins < SPINS_BEFORE_YIELD) Pause();
        else sched_yield();
      }
    }
  }
  bool try_lock() { return !held_.load(std::memory_order_relaxed) && !held_.exchange(true, std::memory_order_acquire); }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  static constexpr unsigned SPINS_BEFORE_YIELD = 1000;
  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::atomic<bool> held_{false};
};
