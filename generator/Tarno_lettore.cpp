/*
 * Hands out value bytes of registered bases to many threads through atomic page pointers, which
 * stay null until a block is loaded. Carica reads and decompresses one block and publishes it by
 * compare-and-swap, so racing threads end up with the same page; carica_tutto does this for a
 * whole base in parallel. svuota frees pages and nulls their pointers, so it must not overlap with
 * readers.
 */
#include "Tarno_lettore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Tarno_apri.h"
#include "Tarno_decomp.h"
#include "Tarno_fili.h"
#include "Tarno_lavoro.h"

uint64 limite_lettore() {
  const char* e = std::getenv("TARNOGEN_READER_LIMIT");
  if (!e || !*e) return LETTORE_LIMITE;
  char* fine;
  const unsigned long long v = std::strtoull(e, &fine, 10);
  // Anything after the digits, as in "12k", rejects the whole value and the default applies.
  return *fine ? LETTORE_LIMITE : (uint64)v;
}

LettoreValori::LettoreValori(bool fatale)
    : basi_(NUM_TOTAL_BASES), fatale_(fatale), zeri_(new uint8[BLOCCO_POSIZIONI]()) {
  for (int b = 0; b < NUM_TOTAL_BASES; b++) {
    const TarnoTotalBase* T = &TABLE_TOTAL_BASES[b];
    if (!T->indici) continue;
    basi_[b].pro = T->pro;
    // Rounded up, so a base one position longer than a block gets two blocks.
    const uint64 blocchi = (T->pro + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI;
    basi_[b].blocchi.reset(new std::atomic<const uint8*>[blocchi]);
    for (uint64 k = 0; k < blocchi; k++) basi_[b].blocchi[k].store(nullptr, std::memory_order_relaxed);
  }
}

LettoreValori::~LettoreValori() {
  svuota();
  for (Base& B : basi_)
    if (B.fd >= 0) close(B.fd);
}

void LettoreValori::svuota(const std::vector<int>& tieni) {
  picco_ = std::max(picco_, pagine_.load());
  for (size_t b = 0; b < basi_.size(); b++) {
    if (std::find(tieni.begin(), tieni.end(), (int)b) != tieni.end()) continue;
    Base& B = basi_[b];
    const uint64 blocchi = (B.pro + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI;
    for (uint64 k = 0; k < blocchi; k++) {
      const uint8* p = B.blocchi[k].load(std::memory_order_relaxed);
      // A block that could not be read stays marked: it is reported once.
      if (!p || p == zeri_.get()) continue;
      std::free(const_cast<uint8*>(p));
      B.blocchi[k].store(nullptr, std::memory_order_relaxed);
      pagine_.fetch_sub(1, std::memory_order_relaxed);
    }
  }
}

const uint8* LettoreValori::Carica(int b, uint64 k) {
  Base& B = basi_[b];
  const TarnoTotalBase* T = &TABLE_TOTAL_BASES[b];
  char percorso[1200];
  std::snprintf(percorso, sizeof(percorso), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  int fd = B.fd.load(std::memory_order_acquire);
  if (fd < 0) {
    const int nuovo = tarno_apri(percorso);
    // Several threads may open the file at once: the first to store its descriptor wins, and a
    // loser closes its own and uses the one the exchange left in fd.
    if (nuovo >= 0 && !B.fd.compare_exchange_strong(fd, nuovo)) close(nuovo);
    else fd = nuovo;
  }
  uint8* pagina = (uint8*)std::malloc(BLOCCO_POSIZIONI);
  std::unique_ptr<uint8[]> compresso(new uint8[BLOCCO_POSIZIONI]);
  uint64 offset;
  uint32 lun, valori;
  // The length is checked against the buffer before the read; pread takes its own offset, so
  // threads can share the descriptor.
  bool ok = pagina && fd >= 0 && TarnoTotal_blocco(T, k, &offset, &lun, &valori) && lun > 0 &&
            lun <= BLOCCO_POSIZIONI && pread(fd, compresso.get(), lun, (off_t)offset) == (ssize_t)lun;
  ok = ok && blocco_decompressa(pagina, compresso.get(), (int)lun, T->TYPE) == (int)valori;
  const uint8* atteso = nullptr;
  if (!ok) {
    std::free(pagina);
    if (fatale_) lavoro_fatale("TarnoTotalBase %s: damaged block %llu\n", T->string, (unsigned long long)k);
    if (!B.guasto.exchange(true)) {
      std::printf("DATA failed %s (block %llu)\n", percorso, (unsigned long long)k);
      std::fflush(stdout);
    }
    // The shared zero page is not counted in pagine_. If another thread has already published a
    // page, the exchange fails and that page is returned.
    B.blocchi[k].compare_exchange_strong(atteso, zeri_.get(), std::memory_order_acq_rel);
    return B.blocchi[k].load(std::memory_order_acquire);
  }
  if (!B.blocchi[k].compare_exchange_strong(atteso, pagina, std::memory_order_acq_rel)) {
    std::free(pagina);  // another thread was first
    // The failed exchange left the winner's pointer in atteso.
    return atteso;
  }
  pagine_.fetch_add(1, std::memory_order_relaxed);
  return pagina;
}

std::vector<const uint8*> LettoreValori::carica_tutto(int b, int fili) {
  if (b < 0 || b >= (int)basi_.size() || !basi_[b].blocchi) return {};
  Base& B = basi_[b];
  const uint64 blocchi = (B.pro + BLOCCO_POSIZIONI - 1) / BLOCCO_POSIZIONI;
  std::vector<const uint8*> pagine(blocchi);
  in_parallelo(fili, blocchi, [&](uint64 k, int) {
    const uint8* p = B.blocchi[k].load(std::memory_order_acquire);
    pagine[k] = p ? p : Carica(b, k);
  });
  // guasto is not reset by svuota, so after one failed block this base keeps giving an empty
  // result.
  if (B.guasto.load()) return {};
  return pagine;
}
