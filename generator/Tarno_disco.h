// Retrograde analysis on disk: the work bytes and bits of both bases stay in
// their work files, one king slice at a time in memory. The compute threads of
// the pair (Tarno_calcolo) share the parts of the source slice in memory.
// Propagating losses: they set the bits of the destination slices, loaded on
// first use. Propagating wins runs two more threads: the compute threads turn
// the won positions of each source slice into decrement requests, handed over
// in batches one thread at a time, a worker applies them to the destination
// slices (on several threads, its helpers, when the pair has several), and an
// I/O thread loads destination slices as they are requested and writes them
// back once no more requests can reach them.
#pragma once
#include "TarnoTotalBase.h"

// Buffers shared by the passes of one pair of bases (tb is either of them: both
// have the same slice size), and with fili > 1 the fili threads that help the
// worker apply the decrements; fine_una releases them.
void iniz_una(TarnoTotalBase* tb, int fili);
void fine_una();

// Set-up: writes slice s of T's work bytes sb and bits vb, pb, mb.
void disco_popolare_fetta(TarnoTotalBase* T, uint64 s, const uint8* sb, const uint8* vb, const uint8* pb,
                          const uint8* mb);
// Source slices of the main thread: reads slice s of bit file k of T into A
// (all zero when the slice is known to be empty), and writes it back.
void disco_leggi_bits(TarnoTotalBase* T, int k, uint64 s, uint8* A);
void disco_scrivi_bits(TarnoTotalBase* T, int k, uint64 s, const uint8* A);

// Propagating losses into des: the MAR bits of des's slices are loaded on first
// use and written back at the step of the processing order that lists them.
void rima_inizio(TarnoTotalBase* des);
void indice_DES_disco(uint64 slice, uint64 number, TarnoTotalBase* des);
// The same while other threads mark too: the bits are set atomically, a slice's
// bits loaded by one of them.
void indice_DES_disco_fili(uint64 slice, uint64 number, TarnoTotalBase* des);
void rima_dopo_fetta(TarnoTotalBase* des, const sint16* fine_des);
void rima_fine(TarnoTotalBase* des);

// Propagating wins from sin into des: starts the two threads; every decrement
// becomes a request; after each source slice the current requests are handed
// over, then the destination slices that fine_des lists are finished; the end
// waits for both threads.
void marco_inizio(TarnoTotalBase* sin, TarnoTotalBase* des);
void indice_sini_disco(uint64 slice, uint64 number);
void marco_consegna();
void marco_dopo_fetta(const sint16* fine_des);
void marco_fine();

// Finishing: value bytes slice by slice into the base's files (temporary names);
// the work files are removed. False (after a message) when a file of the base
// cannot be written.
class Calcolo;
bool fine_disco(TarnoTotalBase* tb, Calcolo& C);

// Destination slices held at once (work bytes and bit buffers): enough for the
// slice order of a base with or without pawns.
int disco_fette_destra(bool pedone);
