// Block cache of the total bases and the lazy opening of their data files.
#include "Tarno_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TarnoTotalBase.h"
#include "Tarno_apri.h"
#include "Tarno_decomp.h"
#include "Tarno_message.h"

namespace TarnoCache {

uint32 TB_CACHE_COUNT = 0;
uint64* CACHE_INFO[VIE] = {};
uint8** TotalBaseCache[VIE] = {};
uint32 espul_conto = 0;
sint32 fc = 0;
uint8* BLOCCO = nullptr;
uint64 blocchi_letti = 0;

void svuota() {
  for (int w = 0; w < VIE; w++)
    for (uint32 s = 0; CACHE_INFO[w] && s < TB_CACHE_COUNT; s++) CACHE_INFO[w][s] = VUOTO;
}

namespace {

// Multipliers of the block number and of the base number, one pair per way.
constexpr uint32 MOLT_BLOCCO[VIE] = {321, 557, 409, 187};
constexpr uint32 MOLT_BASE[VIE] = {123, 179, 671, 773};

// Way of the next victim: a pseudo-random function of the eviction count.
int ViaVittima() {
  uint32 l = ++espul_conto, somma = 0;
  for (int k = 0; k < 16; k++) somma += l >> k;
  return somma & 3;
}

// Opens the data file of T; when the 64th would open, every data file is
// closed first, so that at most 63 are ever open.
bool ApriDati(TarnoTotalBase* T) {
  if (++fc >= 64) {
    for (int i = 0; i < NUM_TOTAL_BASES; i++)
      if (TABLE_TOTAL_BASES[i].Fdata) {
        std::fclose(TABLE_TOTAL_BASES[i].Fdata);
        TABLE_TOTAL_BASES[i].Fdata = nullptr;
      }
    fc = 1;
  }
  char percorso[1200];
  std::snprintf(percorso, sizeof(percorso), "%s%s%s", T->DIR_NOME, COMPRESSA_PREFISSO + 1, T->string);
  T->Fdata = tarno_fopen(percorso);
  if (!T->Fdata) {
    TarnoMessage("TarnoTotalBase %s: cannot open %s, base withdrawn\n", T->string, percorso);
    return false;
  }
  return true;
}

// A damaged block fails the look-up. The generator must not build on values
// it could not read, so there it ends the program.
bool BloccoDanneggiato(const TarnoTotalBase* T, uint64 B) {
  TarnoMessage("TarnoTotalBase %s: damaged block %llu\n", T->string, (unsigned long long)B);
  if (TarnoDecompFatal) std::exit(1);
  return false;
}

// Reads block B of T and decompresses it into page. A block that cannot be
// read takes the base out of use; a damaged one only fails this look-up.
bool RiempiPagina(TarnoTotalBase* T, uint64 B, uint8* page) {
  uint64 offset;
  uint32 lun, attesi;
  if (!TarnoTotal_blocco(T, B, &offset, &lun, &attesi) || lun == 0 || lun > BLOCCO_POSIZIONI)
    return BloccoDanneggiato(T, B);
  if (!T->Fdata && !ApriDati(T)) {
    TarnoTotal_ritira(T);
    return false;
  }
  if (fseeko(T->Fdata, (off_t)offset, SEEK_SET) != 0 || std::fread(BLOCCO, 1, lun, T->Fdata) != lun) {
    TarnoMessage("TarnoTotalBase %s: cannot read block %llu, base withdrawn\n", T->string, (unsigned long long)B);
    TarnoTotal_ritira(T);
    return false;
  }
  int n = blocco_decompressa(page, BLOCCO, (int)lun, T->TYPE);
  if (n < 0 || (uint32)n != attesi) return BloccoDanneggiato(T, B);
  blocchi_letti++;
  return true;
}

}  // namespace
}  // namespace TarnoCache

using namespace TarnoCache;

uint8* scopPILA(TarnoTotalBase* tb, uint64 PositionCount) {
  if (!tb || !tb->indici || PositionCount >= tb->pro || !TB_CACHE_COUNT || !BLOCCO) return nullptr;
  uint64 B = PositionCount / BLOCCO_POSIZIONI;
  if (B + 1 >= tb->num_indici) return nullptr;
  uint32 basso = (uint32)B, n = (uint32)tb->num;
  uint64 chiave = basso | (uint64)(n | (uint32)(B >> 32)) << 32;
  uint32 s[VIE];
  for (int w = 0; w < VIE; w++) {
    s[w] = (basso * MOLT_BLOCCO[w] + n * MOLT_BASE[w]) & (TB_CACHE_COUNT - 1);
    if (CACHE_INFO[w][s[w]] == chiave) return TotalBaseCache[w][s[w]];
  }
  int v = ViaVittima();
  uint8*& page = TotalBaseCache[v][s[v]];
  if (!page) page = (uint8*)std::malloc(BLOCCO_POSIZIONI);
  if (!page) return nullptr;
  // The slot stays empty until the page holds the whole new block.
  CACHE_INFO[v][s[v]] = VUOTO;
  if (!RiempiPagina(tb, B, page)) return nullptr;
  CACHE_INFO[v][s[v]] = chiave;
  return page;
}

sint32 tot_valu(TarnoTotalBase* tb, uint64 PositionCount) {
  uint8* page = scopPILA(tb, PositionCount);
  return page ? page[PositionCount % BLOCCO_POSIZIONI] : 0;
}

void re_fetta(TarnoTotalBase* tb, uint64 rf) {
  for (uint64 q = rf * tb->PawnMult; q < (rf + 1) * tb->PawnMult; q += BLOCCO_POSIZIONI) scopPILA(tb, q);
}

void SetTotalBaseCache(uint64 mb) {
  // Beyond 2^20 MB the key arrays alone would not fit in memory.
  if (mb > (1ULL << 20)) mb = 1ULL << 20;
  uint64 a = 1;
  while (a * 2 <= mb) a *= 2;
  for (int w = 0; w < VIE; w++) {
    for (uint32 s = 0; TotalBaseCache[w] && s < TB_CACHE_COUNT; s++) std::free(TotalBaseCache[w][s]);
    delete[] TotalBaseCache[w];
    delete[] CACHE_INFO[w];
  }
  TB_CACHE_COUNT = (uint32)(4 * a);
  for (int w = 0; w < VIE; w++) {
    CACHE_INFO[w] = new uint64[TB_CACHE_COUNT];
    TotalBaseCache[w] = new uint8*[TB_CACHE_COUNT]();
  }
  svuota();
  TarnoMessage("TotalBaseCache is %lldmb\n", (long long)a);
}

void InitInitTotalBaseCache(uint64 mb) {
  if (!BLOCCO) BLOCCO = (uint8*)std::malloc(BLOCCO_POSIZIONI);
  SetTotalBaseCache(mb);
}
