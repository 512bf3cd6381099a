// The four-way cache of decompressed 64K blocks of total bases.
#pragma once
#include "bits.h"

namespace TarnoCache {

constexpr int VIE = 4;
// Key of an empty slot: block number all ones, base 0.
constexpr uint64 VUOTO = 0xffffffffULL;

extern uint32 TB_CACHE_COUNT;         // slots per way, a power of two
extern uint64* CACHE_INFO[VIE];       // per way and slot: block | base << 32
extern uint8** TotalBaseCache[VIE];   // per way and slot: a 64K page or null
extern uint32 espul_conto;            // evictions so far
extern sint32 fc;                     // data files opened since the last general close
extern uint8* BLOCCO;                 // one compressed block read from a data file
extern uint64 blocchi_letti;          // blocks read and decompressed (statistics)

// Drops every cached block (keeps the pages).
void svuota();

}  // namespace TarnoCache
