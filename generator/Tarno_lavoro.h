// Work files of a base built on disk (coded king slices at fixed places), and
// the end of a failed build: one line, the work and temporary files of the
// bases being built removed, exit status 1.
#pragma once
#include <cstddef>
#include <vector>

#include "TarnoTotalBase.h"

// The four work files of a base: work bytes, and the bits won-and-propagated,
// lost-not-yet-propagated and won-not-yet-propagated.
enum : int { RIMA = 0, VITT = 1, PERD = 2, MARC = 3 };

// Path of work file k of base T.
void nome_lavoro(const TarnoTotalBase* T, int k, char* out, size_t n);

// Creates (truncating) the four work files of T, the arrays of coded slice
// lengths and the slice buffers sbuf, mbuf, vbuf, pbuf.
void disco_crea(TarnoTotalBase* T);
// Closes and removes work file k of T.
void disco_togli(TarnoTotalBase* T, int k);
// Releases the length arrays and slice buffers of T (its files are gone).
void disco_libera(TarnoTotalBase* T);

// Scratch of a thread that codes slices.
struct Appunti {
  std::vector<uint8> copia, uscita;
  void prepara(uint64 pro);
};

// Codes slice s of the work bytes (PawnMult bytes at A, left unchanged) and
// writes it at its place s * PawnMult of the RIMA file. A coded form that
// would not be shorter is stored raw, so a slice never outgrows its room.
void DISCO_FWRITE1(TarnoTotalBase* T, uint64 s, const uint8* A, Appunti& W);
// Codes slice s of bit file k (PawnMult8 bytes at A) and writes it at s * PawnMult8.
void DISCO_FWRITE2(TarnoTotalBase* T, int k, uint64 s, const uint8* A, Appunti& W);
// Reads slice s back into A (PawnMult bytes, or PawnMult8 for a bit file); a
// stored length equal to the slice size is a raw slice.
void DISCO_FREAD1(TarnoTotalBase* T, uint64 s, uint8* A);
void DISCO_FREAD2(TarnoTotalBase* T, int k, uint64 s, uint8* A);

// Whether slice s of bit file k (MARC or PERD) may hold a set bit; kept up to
// date by every write of such a slice.
bool disco_pieno(const TarnoTotalBase* T, int k, uint64 s);

// The bases whose files a failed build removes (null when none is built).
void lavoro_in_corso(const TarnoTotalBase* T1, const TarnoTotalBase* T2);
// Removes every work file and temporary file of base T, such as a killed run
// leaves behind (files only: unlink, never a directory).
void rimuovi_lavoro(const TarnoTotalBase* T);
// Ends the build from any thread: prints the formatted line, removes the work
// and temporary files of the bases being built and exits with status 1.
[[noreturn]] void lavoro_fatale(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
