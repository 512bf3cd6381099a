// How long a cache line takes to travel between two cores: two threads, each
// pinned to one core, pass a counter back and forth through one shared line.
// The round trip bounds the cost of every line the parallel search shares (a
// split point's lock and picker, a hash entry another thread just wrote), so
// it tells what a split may cost on this machine.
//
// Usage: bench_core_latency [CORE...]   (default: every core the process may
// run on). Prints the round trip in nanoseconds for each pair, then the
// least, median and greatest.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int ROUNDS = 100000;

bool Pin(int core) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

// Round trip in nanoseconds between cores a and b; negative when either
// core cannot be used.
double RoundTrip(int a, int b) {
  alignas(64) std::atomic<int> line{0};
  std::atomic<bool> pinned{true};
  std::thread other([&] {
    if (!Pin(b)) pinned = false;
    for (int i = 0; i < ROUNDS && pinned; i++) {
      while (line.load(std::memory_order_acquire) != 2 * i + 1)
        if (!pinned) return;
      line.store(2 * i + 2, std::memory_order_release);
    }
  });
  if (!Pin(a)) pinned = false;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < ROUNDS && pinned; i++) {
    line.store(2 * i + 1, std::memory_order_release);
    while (line.load(std::memory_order_acquire) != 2 * i + 2)
      if (!pinned) break;
  }
  const auto end = std::chrono::steady_clock::now();
  other.join();
  if (!pinned) return -1;
  return std::chrono::duration<double, std::nano>(end - start).count() / ROUNDS;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> cores;
  for (int i = 1; i < argc; i++) {
    char* end;
    const long c = strtol(argv[i], &end, 10);
    if (*end || c < 0 || c >= CPU_SETSIZE) {
      fprintf(stderr, "bench_core_latency: not a core number: %s\n", argv[i]);
      return 2;
    }
    cores.push_back((int)c);
  }
  if (cores.empty()) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
      fprintf(stderr, "bench_core_latency: the process's cores cannot be read\n");
      return 1;
    }
    for (int c = 0; c < CPU_SETSIZE; c++)
      if (CPU_ISSET(c, &set)) cores.push_back(c);
  }
  if (cores.size() < 2) {
    fprintf(stderr, "bench_core_latency: two cores at least are needed\n");
    return 2;
  }
  std::vector<double> all;
  printf("round trip of a cache line, ns\n     ");
  for (int b : cores) printf("%6d", b);
  printf("\n");
  for (size_t i = 0; i < cores.size(); i++) {
    printf("%4d ", cores[i]);
    for (size_t j = 0; j < cores.size(); j++) {
      if (j <= i) {
        printf("%6s", "-");
        continue;
      }
      const double t = RoundTrip(cores[i], cores[j]);
      if (t < 0) {
        fprintf(stderr, "\nbench_core_latency: cores %d and %d cannot both be used\n", cores[i], cores[j]);
        return 1;
      }
      all.push_back(t);
      printf("%6.0f", t);
      fflush(stdout);
    }
    printf("\n");
  }
  std::sort(all.begin(), all.end());
  printf("pairs %zu: least %.0f ns, median %.0f ns, greatest %.0f ns\n", all.size(), all.front(), all[all.size() / 2],
         all.back());
  return 0;
}
