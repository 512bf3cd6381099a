// Retrograde analysis on disk and its two threads.
//
// Hand-over while wins are propagated (fareMARCO):
// - Request buffers. The main thread fills only a buffer it found free
//   (BUF_LINDO), hands it over by setting BUF_DENSO and goes on with the next
//   one in turn (0, 1, 2, 3, 0 ...), waiting until that one is free. The worker
//   empties the handed-over buffers in the same order and gives each back by
//   setting BUF_LINDO. Both flags and MARCO_FINE live under buf_mx; waits are
//   on buf_cv.
// - Destination slices. Loading (ott_dest) and writing back (DESlim) may be
//   done by the worker and the I/O thread; the slice tables (free buffers,
//   loaded/in transfer/written back) live under PROIB_FSEEK, the transfer
//   itself runs outside it (positional reads and writes). A slice is written
//   back only when it is finished (fDES: no source slice still to come reaches
//   it) and no handed-over buffer holds a request for it (BUF_UTIL). The worker
//   reads the pointers of loaded slices without the lock: a slice with requests
//   in the buffer being emptied cannot be written back meanwhile.
// - The I/O thread sleeps on cv until `eventi` changes: a new slice requested,
//   slices finished, a buffer emptied, a slice loaded or freed, the worker done.
//
// Enough destination buffers are kept for the slice order (see
// disco_fette_destra), so the worker never waits for a buffer that only a
// later source slice could free.
#include "Tarno_disco.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Tarno_calcolo.h"
#include "Tarno_gen.h"
#include "Tarno_iniz.h"
#include "Tarno_lavoro.h"
#include "Tarno_mfa.h"

namespace {

// A decrement request: destination slice and number within it.
struct tipo_QUO_REM {
  uint32 quo, rem;
};

constexpr uint32 BUF_PAIA = 1048576;  // requests per buffer
constexpr int MAX_DESTRA = 64;        // destination buffers at most (bit masks)

// The shared state of the passes of one pair of bases on disk: one instance,
// used by the main thread, the worker and the I/O thread as described above.
struct StatoDisco {
  TarnoTotalBase *sinTTB = nullptr, *desTTB = nullptr;
  uint64 fette = 0;

  // Request buffers.
  tipo_QUO_REM* BUFFER[4] = {};
  uint32 buf_conto[4] = {};
  std::vector<uint16> fette_in[4];  // slices with BUF_UTIL set for the buffer
  tipo_QUO_REM* BUF_DEST = nullptr;  // the buffer being filled (main thread)
  int BUF_CHE = 0;
  std::mutex buf_mx;
  std::condition_variable buf_cv;
  bool BUF_DENSO[4] = {}, BUF_LINDO[4] = {}, MARCO_FINE = false;
  std::atomic<uint8> BUF_UTIL[RE_PEDONE_NUM][4];

  // Destination slices.
  int n_destra = 0;
  uint8* DESTRA[MAX_DESTRA] = {};
  uint8* des_bit_pila[MAX_DESTRA] = {};
  uint64 DEST_LIB = 0, dbp_libero = 0;  // free buffers, bit set = free
  std::atomic<uint8*> PILA_DEST[RE_PEDONE_NUM];
  std::atomic<uint8*> DEST_BITS[RE_PEDONE_NUM];
  sint32 DES_RICER[RE_PEDONE_NUM], DES_NUM_FETTA[RE_PEDONE_NUM];
  std::atomic<uint8> oDES[RE_PEDONE_NUM], fDES[RE_PEDONE_NUM];
  uint8 hDES[RE_PEDONE_NUM], lDES[RE_PEDONE_NUM], cDES[RE_PEDONE_NUM];  // loaded, written back, in transfer
  bool BUF_FINE = false, IO_FINE = false;
  std::mutex PROIB_FSEEK;
  std::condition_variable cv;
  uint64 eventi = 0;

  Appunti appunti_main, appunti_io;
  std::unique_ptr<Calcolo> aiutanti;  // the worker's helpers (several threads only)
  std::mutex rima_mx;  // loads destination bits while losses are propagated on threads
  std::thread worker, io;
};

StatoDisco DISCO;

uint64 tutti(int n) { return n >= 64 ? ~0ULL : (1ULL << n) - 1; }

// ---- Destination slices while wins are propagated ----

using Blocco = std::unique_lock<std::mutex>;

void evento(Blocco&) {
  DISCO.eventi++;
  DISCO.cv.notify_all();
}

// Loads destination slice x (work bytes and PER bits) into a free buffer.
// 0: no free buffer; 1: already loaded; 3: loaded now.
int ott_dest(Blocco& lk, uint32 x) {
  StatoDisco& D = DISCO;
  while (D.cDES[x]) D.cv.wait(lk);
  if (D.hDES[x]) return 1;
  if (!D.DEST_LIB) return 0;
  const int b = BSF(D.DEST_LIB);
  D.DEST_LIB &= ~(1ULL << b);
  D.cDES[x] = 1;
  lk.unlock();
  TarnoTotalBase* T = D.desTTB;
  if (disco_pieno(T, PERD, x))
    DISCO_FREAD2(T, PERD, x, D.des_bit_pila[b]);
  else
    std::memset(D.des_bit_pila[b], 0, T->PawnMult8);
  DISCO_FREAD1(T, x, D.DESTRA[b]);
  lk.lock();
  D.cDES[x] = 0;
  D.hDES[x] = 1;
  D.lDES[x] = 0;
  D.DES_RICER[x] = D.DES_NUM_FETTA[x] = b;
  D.DEST_BITS[x].store(D.des_bit_pila[b], std::memory_order_release);
  D.PILA_DEST[x].store(D.DESTRA[b], std::memory_order_release);
  evento(lk);
  return 3;
}

// Writes destination slice x back and frees its buffer. 0: requests still
// waiting; 1: not loaded; 2: already written back; 3: written now.
int DESlim(Blocco& lk, uint32 x) {
  StatoDisco& D = DISCO;
  if (!D.hDES[x]) return D.lDES[x] ? 2 : 1;
  for (int b = 0; b < 4; b++)
    if (D.BUF_UTIL[x][b].load(std::memory_order_relaxed)) return 0;
  const int b = D.DES_RICER[x];
  D.hDES[x] = 0;
  D.cDES[x] = 1;
  D.PILA_DEST[x].store(nullptr, std::memory_order_relaxed);
  D.DEST_BITS[x].store(nullptr, std::memory_order_relaxed);
  lk.unlock();
  DISCO_FWRITE1(D.desTTB, x, D.DESTRA[b], D.appunti_io);
  DISCO_FWRITE2(D.desTTB, PERD, x, D.des_bit_pila[b], D.appunti_io);
  lk.lock();
  D.cDES[x] = 0;
  D.lDES[x] = 1;
  D.DES_RICER[x] = D.DES_NUM_FETTA[x] = -1;
  D.DEST_LIB |= 1ULL << b;
  evento(lk);
  return 3;
}

// Applies the n decrements at Q; atomically when other threads apply
// decrements to the same slices at the same time (supp then guards the SUPP
// file).
void Applica(const tipo_QUO_REM* Q, uint32 n, std::mutex* supp) {
  StatoDisco& D = DISCO;
  for (uint32 i = 0; i < n; i++) {
    const uint32 x = Q[i].quo;
    uint8* p = D.PILA_DEST[x].load(std::memory_order_acquire);
    if (!p) {
      Blocco lk(D.PROIB_FSEEK);
      while (ott_dest(lk, x) == 0) {
        evento(lk);
        D.cv.wait(lk);
      }
      p = D.PILA_DEST[x].load(std::memory_order_acquire);
    }
    uint8* per = D.DEST_BITS[x].load(std::memory_order_acquire);
    if (supp)
      decrementa_fili(p + Q[i].rem, per, x, Q[i].rem, D.desTTB, *supp);
    else
      decrementa(p + Q[i].rem, per, x, Q[i].rem, D.desTTB);
  }
}

// Applies the n decrements of one buffer: with helpers, parts of it on their
// threads at once (the slices they reach stay loaded until the whole buffer is
// done, as BUF_UTIL keeps them).
void buf_limp(const tipo_QUO_REM* Q, uint32 n) {
  StatoDisco& D = DISCO;
  constexpr uint32 PARTE = 16384;
  if (!D.aiutanti || n <= PARTE) return Applica(Q, n, nullptr);
  D.aiutanti->per_parti((n + PARTE - 1) / PARTE, [&](uint64 k, FiloGen& f) {
    const uint32 da = (uint32)k * PARTE;
    Applica(Q + da, std::min(PARTE, n - da), f.supp_mx);
  });
}

void pthread_buf() {
  StatoDisco& D = DISCO;
  for (int b = 0;; b = (b + 1) & 3) {
    {
      Blocco lk(D.buf_mx);
      D.buf_cv.wait(lk, [&] { return D.BUF_DENSO[b] || D.MARCO_FINE; });
      // Buffers are handed over in turn: once the main pass is done, the
      // first one not handed over ends the work.
      if (!D.BUF_DENSO[b]) break;
    }
    buf_limp(D.BUFFER[b], D.buf_conto[b]);
    {
      Blocco lk(D.PROIB_FSEEK);
      for (uint16 x : D.fette_in[b]) D.BUF_UTIL[x][b].store(0, std::memory_order_relaxed);
      evento(lk);
    }
    D.fette_in[b].clear();
    {
      Blocco lk(D.buf_mx);
      D.buf_conto[b] = 0;
      D.BUF_DENSO[b] = false;
      D.BUF_LINDO[b] = true;
    }
    D.buf_cv.notify_all();
  }
  Blocco lk(D.PROIB_FSEEK);
  D.BUF_FINE = true;
  evento(lk);
}

void io_thread() {
  StatoDisco& D = DISCO;
  Blocco lk(D.PROIB_FSEEK);
  for (;;) {
    bool fatto = false;
    for (uint32 x = 0; x < D.fette; x++)
      if (D.hDES[x] && D.fDES[x].load(std::memory_order_relaxed)) fatto |= DESlim(lk, x) == 3;
    for (uint32 x = 0; x < D.fette && D.DEST_LIB; x++)
      if (D.oDES[x].load(std::memory_order_relaxed) && !D.hDES[x] && !D.lDES[x] && !D.cDES[x])
        fatto |= ott_dest(lk, x) == 3;
    if (fatto) continue;
    if (D.BUF_FINE) break;
    const uint64 e = D.eventi;
    D.cv.wait(lk, [&] { return D.eventi != e; });
  }
  for (uint32 x = 0; x < D.fette; x++)
    if (D.hDES[x] && D.fDES[x].load(std::memory_order_relaxed)) DESlim(lk, x);
  D.IO_FINE = true;
  if (D.DEST_LIB != tutti(D.n_destra)) lavoro_fatale("MALATO DESTRO\n");
}

// ---- Bit slices of the destination while losses are propagated ----

// Loads slice fetta's bits of file k into a free bit buffer; false when none is free.
bool aDESbits(TarnoTotalBase* T, uint64 fetta, int k) {
  StatoDisco& D = DISCO;
  if (!D.dbp_libero) return false;
  const int b = BSF(D.dbp_libero);
  D.dbp_libero &= ~(1ULL << b);
  disco_leggi_bits(T, k, fetta, D.des_bit_pila[b]);
  D.DES_NUM_FETTA[fetta] = b;
  D.DEST_BITS[fetta].store(D.des_bit_pila[b], std::memory_order_release);
  return true;
}

void LiberaBits(TarnoTotalBase* T, uint64 x) {
  StatoDisco& D = DISCO;
  uint8* bits = D.DEST_BITS[x].load(std::memory_order_relaxed);
  if (!bits) return;
  disco_scrivi_bits(T, MARC, x, bits);
  D.dbp_libero |= 1ULL << D.DES_NUM_FETTA[x];
  D.DES_NUM_FETTA[x] = -1;
  D.DEST_BITS[x].store(nullptr, std::memory_order_relaxed);
}

uint64 NumFette(const TarnoTotalBase* T) { return T->PEDONE ? RE_PEDONE_NUM : RE_NORMALE_NUM; }

}  // namespace

int disco_fette_destra(bool pedone) {
  const int n = std::max(32, fette_contemporanee(pedone));
  return n > MAX_DESTRA ? MAX_DESTRA : n;
}

void iniz_una(TarnoTotalBase* tb, int fili) {
  StatoDisco& D = DISCO;
  if (fili > 1) D.aiutanti = std::make_unique<Calcolo>(fili, false);
  D.n_destra = disco_fette_destra(tb->PEDONE);
  if (fette_contemporanee(tb->PEDONE) > MAX_DESTRA) lavoro_fatale("MALATO DESTRO %s\n", tb->string);
  for (auto& b : D.BUFFER) {
    b = (tipo_QUO_REM*)std::malloc(sizeof(tipo_QUO_REM) * BUF_PAIA);
    if (!b) lavoro_fatale("Not enough memory to build %s\n", tb->string);
  }
  for (int i = 0; i < D.n_destra; i++) {
    D.DESTRA[i] = (uint8*)std::malloc(tb->PawnMult);
    D.des_bit_pila[i] = (uint8*)std::malloc(tb->PawnMult8);
    if (!D.DESTRA[i] || !D.des_bit_pila[i]) lavoro_fatale("Not enough memory to build %s\n", tb->string);
  }
  D.appunti_io.prepara(tb->PawnMult);
}

void fine_una() {
  StatoDisco& D = DISCO;
  D.aiutanti.reset();
  for (auto& b : D.BUFFER) {
    std::free(b);
    b = nullptr;
  }
  for (int i = 0; i < MAX_DESTRA; i++) {
    std::free(D.DESTRA[i]);
    std::free(D.des_bit_pila[i]);
    D.DESTRA[i] = D.des_bit_pila[i] = nullptr;
  }
  D.n_destra = 0;
  D.appunti_io = Appunti();
  D.appunti_main = Appunti();
}

void disco_popolare_fetta(TarnoTotalBase* T, uint64 s, const uint8* sb, const uint8* vb, const uint8* pb,
                          const uint8* mb) {
  DISCO_FWRITE1(T, s, sb, DISCO.appunti_main);
  DISCO_FWRITE2(T, VITT, s, vb, DISCO.appunti_main);
  DISCO_FWRITE2(T, PERD, s, pb, DISCO.appunti_main);
  DISCO_FWRITE2(T, MARC, s, mb, DISCO.appunti_main);
}

void disco_leggi_bits(TarnoTotalBase* T, int k, uint64 s, uint8* A) {
  if ((k == MARC || k == PERD) && !disco_pieno(T, k, s))
    std::memset(A, 0, T->PawnMult8);
  else
    DISCO_FREAD2(T, k, s, A);
}

void disco_scrivi_bits(TarnoTotalBase* T, int k, uint64 s, const uint8* A) {
  DISCO_FWRITE2(T, k, s, A, DISCO.appunti_main);
}

// ---- Losses ----

void rima_inizio(TarnoTotalBase* des) {
  StatoDisco& D = DISCO;
  D.fette = NumFette(des);
  D.dbp_libero = tutti(D.n_destra);
  for (uint64 x = 0; x < D.fette; x++) {
    D.DEST_BITS[x].store(nullptr, std::memory_order_relaxed);
    D.DES_NUM_FETTA[x] = -1;
  }
}

void indice_DES_disco(uint64 slice, uint64 number, TarnoTotalBase* des) {
  StatoDisco& D = DISCO;
  uint8* bits = D.DEST_BITS[slice].load(std::memory_order_relaxed);
  if (!bits) {
    if (!aDESbits(des, slice, MARC)) lavoro_fatale("DESTRO BITS!\n");
    bits = D.DEST_BITS[slice].load(std::memory_order_relaxed);
  }
  bits[number >> 3] |= (uint8)(1 << (number & 7));
}

void indice_DES_disco_fili(uint64 slice, uint64 number, TarnoTotalBase* des) {
  StatoDisco& D = DISCO;
  uint8* bits = D.DEST_BITS[slice].load(std::memory_order_acquire);
  if (!bits) {
    std::lock_guard<std::mutex> lk(D.rima_mx);
    bits = D.DEST_BITS[slice].load(std::memory_order_relaxed);
    if (!bits) {
      if (!aDESbits(des, slice, MARC)) lavoro_fatale("DESTRO BITS!\n");
      bits = D.DEST_BITS[slice].load(std::memory_order_relaxed);
    }
  }
  std::atomic_ref<uint8>(bits[number >> 3]).fetch_or((uint8)(1 << (number & 7)), std::memory_order_relaxed);
}

void rima_dopo_fetta(TarnoTotalBase* des, const sint16* fine_des) {
  for (int i = 0; fine_des[i] >= 0; i++) LiberaBits(des, (uint64)fine_des[i]);
}

void rima_fine(TarnoTotalBase* des) {
  StatoDisco& D = DISCO;
  for (uint64 x = 0; x < D.fette; x++) LiberaBits(des, x);
}

// ---- Wins ----

void marco_inizio(TarnoTotalBase* sin, TarnoTotalBase* des) {
  StatoDisco& D = DISCO;
  D.sinTTB = sin;
  D.desTTB = des;
  D.fette = NumFette(des);
  D.DEST_LIB = tutti(D.n_destra);
  for (uint64 x = 0; x < D.fette; x++) {
    D.PILA_DEST[x].store(nullptr, std::memory_order_relaxed);
    D.DEST_BITS[x].store(nullptr, std::memory_order_relaxed);
    D.DES_RICER[x] = D.DES_NUM_FETTA[x] = -1;
    D.oDES[x].store(0, std::memory_order_relaxed);
    D.fDES[x].store(0, std::memory_order_relaxed);
    D.hDES[x] = D.lDES[x] = D.cDES[x] = 0;
    for (int b = 0; b < 4; b++) D.BUF_UTIL[x][b].store(0, std::memory_order_relaxed);
  }
  for (int b = 0; b < 4; b++) {
    D.buf_conto[b] = 0;
    D.fette_in[b].clear();
    D.BUF_DENSO[b] = false;
    D.BUF_LINDO[b] = b != 0;
  }
  D.BUF_CHE = 0;
  D.BUF_DEST = D.BUFFER[0];
  D.MARCO_FINE = D.BUF_FINE = D.IO_FINE = false;
  D.eventi = 0;
  D.io = std::thread(io_thread);
  D.worker = std::thread(pthread_buf);
}

void indice_sini_disco(uint64 slice, uint64 number) {
  StatoDisco& D = DISCO;
  const int b = D.BUF_CHE;
  if (!D.BUF_UTIL[slice][b].load(std::memory_order_relaxed)) {
    D.BUF_UTIL[slice][b].store(1, std::memory_order_relaxed);
    D.fette_in[b].push_back((uint16)slice);
  }
  if (!D.oDES[slice].load(std::memory_order_relaxed)) {
    Blocco lk(D.PROIB_FSEEK);
    D.oDES[slice].store(1, std::memory_order_relaxed);
    evento(lk);
  }
  D.BUF_DEST[D.buf_conto[b]++] = {(uint32)slice, (uint32)number};
  if (D.buf_conto[b] == BUF_PAIA) marco_consegna();
}

void marco_consegna() {
  StatoDisco& D = DISCO;
  const int b = D.BUF_CHE;
  if (!D.buf_conto[b]) return;
  const int n = (b + 1) & 3;
  {
    Blocco lk(D.buf_mx);
    D.BUF_LINDO[b] = false;
    D.BUF_DENSO[b] = true;
    D.buf_cv.notify_all();
    D.buf_cv.wait(lk, [&] { return D.BUF_LINDO[n]; });
  }
  D.BUF_CHE = n;
  D.BUF_DEST = D.BUFFER[n];
}

void marco_dopo_fetta(const sint16* fine_des) {
  StatoDisco& D = DISCO;
  if (fine_des[0] < 0) return;
  Blocco lk(D.PROIB_FSEEK);
  for (int i = 0; fine_des[i] >= 0; i++) D.fDES[fine_des[i]].store(1, std::memory_order_relaxed);
  evento(lk);
}

void marco_fine() {
  StatoDisco& D = DISCO;
  marco_consegna();
  {
    Blocco lk(D.buf_mx);
    D.MARCO_FINE = true;
  }
  D.buf_cv.notify_all();
  D.worker.join();
  D.io.join();
}

// ---- Finishing ----

bool fine_disco(TarnoTotalBase* T, Calcolo& C) {
  disco_togli(T, PERD);
  disco_togli(T, MARC);
  std::free(T->sbuf);
  std::free(T->vbuf);
  // Value bytes gather until a batch of blocks for the threads is there.
  const uint64 lotto = 8 * (uint64)C.fili() * BLOCCO_POSIZIONI;
  T->sbuf = (uint8*)std::malloc(T->PawnMult + lotto + BLOCCO_POSIZIONI);
  T->vbuf = (uint8*)std::malloc(T->PawnMult8 + 8192);
  if (!T->sbuf || !T->vbuf) lavoro_fatale("Not enough memory to finish %s\n", T->string);
  bool ok;
  {
    ParteSupp supp(T);
    ScritturaBase S(T);
    ok = S.apri();
    const uint64 fette = NumFette(T);
    uint64 pendenti = 0;
    for (uint64 j = 0; ok && j < fette; j++) {
      supp.fetta(j);
      uint8* riga = T->sbuf + pendenti;
      DISCO_FREAD1(T, j, riga);
      DISCO_FREAD2(T, VITT, j, T->vbuf);
      converti_fetta(T, j, riga, T->vbuf);
      pendenti += T->PawnMult;
      if (pendenti < lotto) continue;
      const uint64 pieni = pendenti / BLOCCO_POSIZIONI * BLOCCO_POSIZIONI;
      ok = S.blocchi(T->sbuf, pieni, C);
      std::memmove(T->sbuf, T->sbuf + pieni, pendenti - pieni);
      pendenti -= pieni;
    }
    if (ok && pendenti) ok = S.blocchi(T->sbuf, pendenti, C);
    ok = ok && S.chiudi();
  }
  disco_togli(T, RIMA);
  disco_togli(T, VITT);
  disco_libera(T);
  return ok;
}
