/*
 * Runs numbered items of work on a group of threads that includes the caller. per_parti publishes
 * a round under mx_ and wakes the helpers, and all of them draw items from one atomic counter. The
 * last helper to finish wakes the caller, so rounds never overlap. Threads and the shared reader
 * are added only between rounds, and the destructor stops and joins the helpers.
 */
#include "Tarno_calcolo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Tarno_lettore.h"

namespace {
// The word of the threads granted to this process (null: none is granted).
const std::atomic<int>* concessi = nullptr;

}  // namespace

void concedi_fili(const std::atomic<int>* parola) { concessi = parola; }

Calcolo::Calcolo(int fili, bool lettore) : limite_lettore_(limite_lettore()), vuole_lettore_(lettore) {
  if (fili < 1) fili = 1;
  // The reader must exist before Aggiungi copies its pointer into each thread record.
  if (fili > 1 && lettore) lettore_ = std::make_unique<LettoreValori>(true);
  for (int i = 0; i < fili; i++) Aggiungi();
}

void Calcolo::Aggiungi() {
  const size_t livelli = 128 * 1024 / sizeof(typeDYNAMIC);
  auto f = std::make_unique<FiloGen>();
  f->pila.assign(livelli, typeDYNAMIC{});
  // P points into the record itself, which is why records are held by pointer and keep their
  // address when filo_ grows.
  f->P = &f->posizione;
  f->P->DYN = f->P->DYN_ROOT = f->pila.data();
  f->lettore = lettore_.get();
  f->supp_mx = &supp_mx_;
  f->consegna_mx = &consegna_mx_;
  filo_.push_back(std::move(f));
  // A thread added later starts from the rounds done so far.
  if (filo_.size() > 1) altri_.emplace_back(&Calcolo::Lavora, this, (int)filo_.size() - 1, giro_);
}

void Calcolo::cresci() {
  if (!concessi) return;
  const int voluti = std::min(concessi->load(std::memory_order_acquire), 1024);
  // The number of threads only grows; a smaller grant changes nothing.
  if (voluti <= fili()) return;
  if (vuole_lettore_ && !lettore_) {
    lettore_ = std::make_unique<LettoreValori>(true);
    for (auto& f : filo_) f->lettore = lettore_.get();
  }
  {
    std::lock_guard<std::mutex> lk(mx_);
    while (fili() < voluti) Aggiungi();
  }
  std::printf("Now on %d threads\n", voluti);
  std::fflush(stdout);
}

Calcolo::~Calcolo() {
  {
    std::lock_guard<std::mutex> lk(mx_);
    chiudi_ = true;
  }
  cv_.notify_all();
  for (std::thread& t : altri_) t.join();
}

void Calcolo::Lavora(int i, uint64 visto) {
  for (;;) {
    const std::function<void(uint64, FiloGen&)>* f;
    uint64 n;
    {
      std::unique_lock<std::mutex> lk(mx_);
      // Comparing round numbers keeps a spurious wake-up from running the same round twice.
      cv_.wait(lk, [&] { return chiudi_ || giro_ != visto; });
      if (chiudi_) return;
      visto = giro_;
      f = compito_;
      n = n_;
    }
    for (uint64 k; (k = prossimo_.fetch_add(1, std::memory_order_relaxed)) < n;) (*f)(k, *filo_[i]);
    std::lock_guard<std::mutex> lk(mx_);
    if (--attivi_ == 0) cv_fine_.notify_all();
  }
}

void Calcolo::per_parti(uint64 n, const std::function<void(uint64, FiloGen&)>& fn) {
  // Between rounds no thread reads: the pages may go.
  if (lettore_ && lettore_->byte_tenuti() > limite_lettore_) lettore_->svuota();
  if (altri_.empty() || n <= 1) {
    for (uint64 k = 0; k < n; k++) fn(k, *filo_[0]);
    return;
  }
  {
    std::lock_guard<std::mutex> lk(mx_);
    compito_ = &fn;
    n_ = n;
    prossimo_.store(0, std::memory_order_relaxed);
    // Every helper must report back, even one that drew no item; otherwise a late one could draw
    // from the next round's counter.
    attivi_ = (int)altri_.size();
    giro_++;
  }
  cv_.notify_all();
  for (uint64 k; (k = prossimo_.fetch_add(1, std::memory_order_relaxed)) < n;) fn(k, *filo_[0]);
  std::unique_lock<std::mutex> lk(mx_);
  cv_fine_.wait(lk, [&] { return attivi_ == 0; });
  compito_ = nullptr;
}

uint64 Calcolo::picco_lettore() const { return lettore_ ? lettore_->byte_picco() : 0; }

uint64 Calcolo::raccogli_conti() {
  uint64 s = 0;
  // The counts are not atomic, so this belongs between rounds.
  for (auto& f : filo_) s += f->conto, f->conto = 0;
  return s;
}
