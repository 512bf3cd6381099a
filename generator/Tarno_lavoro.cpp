// Work files of a base built on disk and the clean-up after a failed build.
//
// Each work file gives every king slice the room of its uncoded size, so slice
// s lies at s * PawnMult (work bytes) or s * PawnMult8 (bits); only its coded
// length is written there and kept in the length arrays of the record. Slices
// are read and written with positional reads and writes, so several threads may
// move slices of one file at the same time without a shared file position.
#include "Tarno_lavoro.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Tarno_comp.h"
#include "Tarno_serratura.h"
#include "Tarno_decomp.h"
#include "Tarno_iniz.h"

namespace {

const char* const PREFISSO[4] = {"RIMA.", "VITT.", "PERD.", "MARC."};

// The bases of the pair being built; read by a fatal end from any thread,
// changed only by the main thread while no other thread runs.
const TarnoTotalBase* IN_CORSO[2] = {nullptr, nullptr};

// Per base built on disk: which slices of the MARC and PERD files may hold a
// set bit (slices known to be empty are neither read nor written), and a
// fingerprint of the stored bytes of every slice, checked when it is read back.
// One entry per base of the pair; an element is written by the thread that
// writes the slice, under the same hand-over as the slice itself.
struct Pieni {
  const TarnoTotalBase* T = nullptr;
  std::vector<uint8> mar, per;
  std::vector<uint64> impronta[4];
};
Pieni PIENI[2];

uint64 Impronta(const uint8* p, size_t n) {
  uint64 h = 0x243F6A8885A308D3ULL ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64 w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 29;
  }
  for (; i < n; i++) h = (h ^ p[i]) * 0x100000001B3ULL;
  return h ^ (h >> 32);
}

Pieni* PieniDi(const TarnoTotalBase* T) {
  for (Pieni& p : PIENI)
    if (p.T == T) return &p;
  return nullptr;
}

uint64 NumFette(const TarnoTotalBase* T) { return T->PEDONE ? RE_PEDONE_NUM : RE_NORMALE_NUM; }

FILE*& File(TarnoTotalBase* T, int k) {
  switch (k) {
    case RIMA: return T->Frima;
    case VITT: return T->Fvit;
    case PERD: return T->Fper;
    default: return T->Fmar;
  }
}
sint32*& Lunghezze(TarnoTotalBase* T, int k) {
  switch (k) {
    case RIMA: return T->rima_pro;
    case VITT: return T->vit_pro;
    case PERD: return T->per_pro;
    default: return T->mar_pro;
  }
}

[[noreturn]] void Guasto(const TarnoTotalBase* T, int k, const char* verbo, const char* perche) {
  char nome[1100];
  nome_lavoro(T, k, nome, sizeof(nome));
  lavoro_fatale("Cannot %s %s: %s\n", verbo, nome, perche);
}

void Scrivi(TarnoTotalBase* T, int k, uint64 s, const uint8* p, size_t n, uint64 o) {
  if (Pieni* f = PieniDi(T)) f->impronta[k][s] = Impronta(p, n);
  const int fd = fileno(File(T, k));
  while (n) {
    const ssize_t w = pwrite(fd, p, n, (off_t)o);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) Guasto(T, k, "write", std::strerror(w < 0 ? errno : ENOSPC));
    p += w, n -= (size_t)w, o += (uint64)w;
  }
}

void Leggi(TarnoTotalBase* T, int k, uint64 s, uint8* p, size_t n, uint64 o) {
  const int fd = fileno(File(T, k));
  uint8* const inizio = p;
  const size_t tutto = n;
  while (n) {
    const ssize_t r = pread(fd, p, n, (off_t)o);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) Guasto(T, k, "read", std::strerror(errno));
    if (r == 0) Guasto(T, k, "read", "file cut short");
    p += r, n -= (size_t)r, o += (uint64)r;
  }
  const Pieni* f = PieniDi(T);
  if (f && f->impronta[k][s] != Impronta(inizio, tutto)) Guasto(T, k, "read", "damaged slice");
}

bool Vuota(const uint8* A, uint64 n) {
  for (uint64 i = 0; i < n; i++)
    if (A[i]) return false;
  return true;
}

void SegnaPieno(const TarnoTotalBase* T, int k, uint64 s, const uint8* A, uint64 n) {
  if (k != MARC && k != PERD) return;
  if (Pieni* p = PieniDi(T)) (k == MARC ? p->mar : p->per)[s] = !Vuota(A, n);
}

void SegnaVuota(const TarnoTotalBase* T, int k, uint64 s) { (k == MARC ? PieniDi(T)->mar : PieniDi(T)->per)[s] = 0; }

void Pulisci() {
  for (const TarnoTotalBase* T : IN_CORSO)
    if (T) rimuovi_lavoro(T);
  // The pair's lock is this process's while it is in progress.
  if (IN_CORSO[0]) {
    char nome[1200];
    serratura_percorso(IN_CORSO[0], IN_CORSO[1] ? IN_CORSO[1] : IN_CORSO[0], nome, sizeof(nome));
    unlink(nome);
  }
}

}  // namespace

void nome_lavoro(const TarnoTotalBase* T, int k, char* out, size_t n) {
  std::snprintf(out, n, "%s%s%s", T->DIR_NOME, PREFISSO[k], T->string);
}

void Appunti::prepara(uint64 pro) {
  const size_t u = (size_t)std::max<int64_t>((int64_t)pro, huffman_bound((int64_t)pro));
  if (copia.size() < pro) copia.resize(pro);
  if (uscita.size() < u) uscita.resize(u);
}

void disco_crea(TarnoTotalBase* T) {
  const uint64 fette = NumFette(T);
  for (int k = 0; k < 4; k++) {
    char nome[1100];
    nome_lavoro(T, k, nome, sizeof(nome));
    File(T, k) = std::fopen(nome, "w+b");
    if (!File(T, k)) lavoro_fatale("Cannot create %s: %s\n", nome, std::strerror(errno));
    Lunghezze(T, k) = (sint32*)std::calloc(fette, sizeof(sint32));
  }
  T->sbuf = (uint8*)std::malloc(T->PawnMult);
  T->mbuf = (uint8*)std::malloc(T->PawnMult8);
  T->vbuf = (uint8*)std::malloc(T->PawnMult8);
  T->pbuf = (uint8*)std::malloc(T->PawnMult8);
  if (!T->sbuf || !T->mbuf || !T->vbuf || !T->pbuf || !T->rima_pro || !T->vit_pro || !T->per_pro || !T->mar_pro)
    lavoro_fatale("Not enough memory to build %s\n", T->string);
  Pieni* p = PieniDi(T);
  if (!p) p = PieniDi(nullptr);
  if (!p) lavoro_fatale("MALATO disco %s\n", T->string);
  p->T = T;
  p->mar.assign(fette, 1);
  p->per.assign(fette, 1);
  for (auto& v : p->impronta) v.assign(fette, 0);
}

void disco_togli(TarnoTotalBase* T, int k) {
  if (File(T, k)) std::fclose(File(T, k));
  File(T, k) = nullptr;
  char nome[1100];
  nome_lavoro(T, k, nome, sizeof(nome));
  unlink(nome);
}

void disco_libera(TarnoTotalBase* T) {
  for (int k = 0; k < 4; k++) {
    std::free(Lunghezze(T, k));
    Lunghezze(T, k) = nullptr;
  }
  for (uint8** b : {&T->sbuf, &T->mbuf, &T->vbuf, &T->pbuf}) {
    std::free(*b);
    *b = nullptr;
  }
  if (Pieni* p = PieniDi(T)) {
    p->T = nullptr;
    p->mar.clear();
    p->per.clear();
    for (auto& v : p->impronta) v.clear();
  }
}

void DISCO_FWRITE1(TarnoTotalBase* T, uint64 s, const uint8* A, Appunti& W) {
  const uint64 pro = T->PawnMult;
  W.prepara(pro);
  std::memcpy(W.copia.data(), A, pro);
  int lun = huffman1(W.copia.data(), W.uscita.data(), (int)pro);
  const uint8* dati = W.uscita.data();
  if ((uint64)lun >= pro) {
    lun = (int)pro;
    dati = A;
  }
  Scrivi(T, RIMA, s, dati, (size_t)lun, s * pro);
  T->rima_pro[s] = lun;
}

void DISCO_FWRITE2(TarnoTotalBase* T, int k, uint64 s, const uint8* A, Appunti& W) {
  const uint64 pro = T->PawnMult8;
  // An empty MARC or PERD slice is only marked: it is read back as zeros
  // without touching the file.
  if ((k == MARC || k == PERD) && PieniDi(T) && Vuota(A, pro)) {
    SegnaVuota(T, k, s);
    return;
  }
  W.prepara(pro);
  const int lun = huffman2(A, W.uscita.data(), (int)pro);
  Scrivi(T, k, s, W.uscita.data(), (size_t)lun, s * pro);
  Lunghezze(T, k)[s] = lun;
  SegnaPieno(T, k, s, A, pro);
}

void DISCO_FREAD1(TarnoTotalBase* T, uint64 s, uint8* A) {
  const uint64 pro = T->PawnMult;
  const sint32 lun = T->rima_pro[s];
  if (lun <= 0 || (uint64)lun > pro) Guasto(T, RIMA, "read", "slice never written");
  Leggi(T, RIMA, s, A, (size_t)lun, s * pro);
  if ((uint64)lun != pro && dehuffman1(A, (int)pro, lun) != (int)pro) Guasto(T, RIMA, "read", "damaged slice");
}

void DISCO_FREAD2(TarnoTotalBase* T, int k, uint64 s, uint8* A) {
  const uint64 pro = T->PawnMult8;
  const sint32 lun = Lunghezze(T, k)[s];
  if (lun <= 0 || (uint64)lun > pro) Guasto(T, k, "read", "slice never written");
  Leggi(T, k, s, A, (size_t)lun, s * pro);
  if ((uint64)lun != pro && dehuffman2(A, (int)pro, lun) != (int)pro) Guasto(T, k, "read", "damaged slice");
}

bool disco_pieno(const TarnoTotalBase* T, int k, uint64 s) {
  const Pieni* p = PieniDi(T);
  if (!p) return true;
  const std::vector<uint8>& f = k == MARC ? p->mar : p->per;
  return s >= f.size() || f[s];
}

void lavoro_in_corso(const TarnoTotalBase* T1, const TarnoTotalBase* T2) {
  static bool registrato = false;
  if (!registrato) {
    std::atexit(Pulisci);
    registrato = true;
  }
  IN_CORSO[0] = T1;
  IN_CORSO[1] = T2 == T1 ? nullptr : T2;
}

void rimuovi_lavoro(const TarnoTotalBase* T) {
  char nome[1100];
  for (int k = 0; k < 4; k++) {
    nome_lavoro(T, k, nome, sizeof(nome));
    unlink(nome);
  }
  std::snprintf(nome, sizeof(nome), "%sSUPP.%s", T->DIR_NOME, T->string);
  unlink(nome);
  for (int p = 0; p < 42; p++) {
    std::snprintf(nome, sizeof(nome), "%sSUPP%d.%s", T->DIR_NOME, p, T->string);
    unlink(nome);
  }
  std::snprintf(nome, sizeof(nome), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  unlink(nome);
  std::snprintf(nome, sizeof(nome), "%stmp.%s%s", T->DIR_NOME, COMPRESSA_PREFISSO, T->string);
  unlink(nome);
}

void lavoro_fatale(const char* fmt, ...) {
  // The first thread to fail ends the run; any other waits here for the end.
  static std::mutex una_volta;
  una_volta.lock();
  va_list a;
  va_start(a, fmt);
  std::vprintf(fmt, a);
  va_end(a);
  std::fflush(stdout);
  Pulisci();
  _exit(1);
}
