// The compute threads of one pair's build. The passes split the positions into
// parts that the threads take in turn; every pass is written so that its result
// does not depend on which thread does which part or in what order:
// - a thread reads and clears the bits of the source positions of its own part
//   only (parts never share a byte of a bit array);
// - what it writes into the other base is a bit set (an atomic OR) or a
//   decrement (an atomic compare-and-swap that turns the last move left into a
//   loss of this iteration), and a set of such updates ends in the same bytes
//   whatever their order;
// - nothing a pass writes is read by the same pass.
// With one thread the passes run as they always have, on this thread, probing
// the smaller bases through the block cache; with more, the probes go through
// one shared reader that keeps the pages it has read, and lets them all go
// between two rounds once they pass its limit.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "position.h"

class LettoreValori;

// What one compute thread owns.
struct FiloGen {
  LettoreValori* lettore = nullptr;  // null: the block cache (one thread only)
  typePOS* P = nullptr;              // work position, with its stack
  std::vector<typeDYNAMIC> pila;
  typePOS posizione{};
  // Decrement requests (slice << 32 | number) not yet handed over (on disk).
  std::vector<uint64> richieste;
  // One king slice of work bytes and bits (set-up on disk).
  std::vector<uint8> sbuf, mbuf, vbuf, pbuf;
  std::mutex* supp_mx = nullptr;       // the SUPP file of the base being decremented
  std::mutex* consegna_mx = nullptr;   // hands requests over, one thread at a time
  uint64 conto = 0;                    // positions the thread has counted in a pass
};

// A job of a run of many builds may be given more threads while it runs, as
// cores free up: the run that started it writes the number of threads it may
// have into *parola (a word both processes share), and the build's Calcolo
// takes them at its next cresci(). Set once, in the job's process, before it
// builds.
void concedi_fili(const std::atomic<int>* parola);

class Calcolo {
 public:
  // fili threads (at least 1), this one being thread 0. Build after the bases
  // probed are registered: the shared reader covers those registered now.
  // Without lettore the threads do not probe (their records have no reader).
  explicit Calcolo(int fili, bool lettore = true);
  ~Calcolo();
  Calcolo(const Calcolo&) = delete;
  Calcolo& operator=(const Calcolo&) = delete;

  int fili() const { return (int)filo_.size(); }
  FiloGen& filo(int i) { return *filo_[i]; }
  // Calls fn(item, thread record) for items 0 .. n-1 on every thread, each
  // taking the next item when it has finished one; returns when all are done.
  void per_parti(uint64 n, const std::function<void(uint64, FiloGen&)>& fn);
  // Sum of the threads' counts since the last call, which clears them.
  uint64 raccogli_conti();
  // Most bytes of pages the shared reader held at once (0 without one).
  uint64 picco_lettore() const;
  // Takes the threads granted to this process since it started (see
  // concedi_fili), the shared reader with them. Only between rounds, at a point
  // where the caller reads fili() afresh.
  void cresci();

 private:
  void Lavora(int i, uint64 visto);
  void Aggiungi();
  std::vector<std::unique_ptr<FiloGen>> filo_;
  std::unique_ptr<LettoreValori> lettore_;
  uint64 limite_lettore_;
  bool vuole_lettore_;
  std::mutex supp_mx_, consegna_mx_;
  std::vector<std::thread> altri_;
  std::mutex mx_;
  std::condition_variable cv_, cv_fine_;
  const std::function<void(uint64, FiloGen&)>* compito_ = nullptr;
  uint64 n_ = 0, giro_ = 0;
  std::atomic<uint64> prossimo_{0};
  int attivi_ = 0;
  bool chiudi_ = false;
};
