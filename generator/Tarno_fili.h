// Work spread over threads: the cores the process may use, and a loop whose
// items are handed out one at a time to a set of threads.
#pragma once
#include <atomic>
#include <thread>
#include <vector>

#include "bits.h"

// Number of cores the process may run on (at least 1).
int nuclei_disponibili();

// Calls fn(item, thread) for every item 0 .. n-1 on `fili` threads, the calling
// thread being thread 0; each thread takes the next item when it has finished
// one. Returns when every item is done.
template <class Fn> void in_parallelo(int fili, uint64 n, Fn&& fn) {
  if ((uint64)fili > n) fili = (int)n;
  if (fili < 1) fili = 1;
  std::atomic<uint64> prossimo{0};
  auto lavora = [&](int filo) {
    for (uint64 i; (i = prossimo.fetch_add(1, std::memory_order_relaxed)) < n;) fn(i, filo);
  };
  std::vector<std::thread> altri;
  for (int f = 1; f < fili; f++) altri.emplace_back(lavora, f);
  lavora(0);
  for (std::thread& t : altri) t.join();
}
