// Total bases: names, the position record for indexing, the record of a
// registered base, the registry and the block cache that serves value bytes.
#pragma once
#include <cstdio>

#include "bits.h"

// Tablebase piece codes (bit 3 is the colour bit; 3 and 11 are the kings).
enum : uint8 {
  tbP = 1, tbN = 2, tbK = 3, tbB = 4, tbR = 6, tbQ = 7,
  tbp = 9, tbn = 10, tbk = 11, tbb = 12, tbr = 14, tbq = 15
};

// Engine piece code -> tablebase code (the two bishop codes become one).
extern const uint8 RIMAP[16];

// A position described for indexing.
struct type_PiSq {
  uint8 pi[4];  // codes of up to four men besides the kings, any order, 0 = empty
  uint8 sq[4];  // square of the man in the same slot (ignored for empty slots)
  uint8 wK, bK;
  uint8 wtm;
  uint8 pedone;  // 1 if any man is a pawn
};

constexpr int MAX_TOTAL_BASES = 1024;
constexpr int MAX_SUPP = 8;  // offset wraps past 2^32 a base may have
constexpr uint32 BLOCCO_POSIZIONI = 65536;

struct TarnoTotalBase {
  uint64 m[4];
  uint8* sbuf;
  uint8* data;
  uint8 *mbuf, *vbuf, *pbuf;
  uint8 *MAR, *VIT, *PER;
  uint8 p[4];
  uint64 pro;
  uint64 PawnMult;
  uint64 PawnMult8;
  uint64 supp;
  sint32 num;
  sint32 massimo_rima;
  uint32* indici;
  uint32 BLOCCO_PRO;
  uint32 uBWT;
  uint8 PEDONE;
  uint8 simm;
  uint8 MEMORIA;
  uint8 TYPE;
  FILE* Fdata;
  FILE *Frima, *Fvit, *Fmar, *Fper, *Fsupp;
  sint32 *rima_pro, *vit_pro, *per_pro, *mar_pro;
  uint32 supp_indice[MAX_SUPP];
  char DIR_NOME[1024];
  char string[32];
  // Number of entries in `indici` (0 while the base has no index read).
  uint32 num_indici;
};

// The registry.
extern TarnoTotalBase TABLE_TOTAL_BASES[MAX_TOTAL_BASES];
extern sint32 NUM_TOTAL_BASES;
// [code][code][code][code] -> base number | slot permutation << 16, or -1.
extern sint32 TotalBaseTable[16][16][16][16];
extern char TOTAL_BASE_DIRECTORY[1024];
extern char COMPRESSA_PREFISSO[8];

// ---- Names and indexing ----

// Canonical form of the name in A (at least 5 writable bytes); returns its
// length (short names) or the number of first-side men with the king (long
// names, A unchanged). Sets *simm to 1 for a symmetric name, never clears it.
int nome_canonico(char* A, int* simm);
// Long name -> short name, in place (at least 5 bytes).
void un_windows(char* NOME);
// Short name (its first four letters) -> long name into O (at least 7 bytes):
// K, the first side's letters, K, the second side's letters in upper case.
void nome_lungo(const char* corto, char* O);
// Colour-swapped canonical short name of I into O (at least 5 bytes); returns
// the number of men besides the kings.
int NOME_INVERSO(const char* I, char* O);

// Base number, in-slice number and king-pair number of a position. Double, when
// not null, receives the number of the diagonal twin or all ones. A Black-to-move
// position gets its codes colour-swapped in place.
bool tot_ind_ott(type_PiSq* PiSq, int* tb, uint64* ind, uint64* Double, int* re_fetta);
bool ott_indice(type_PiSq* PiSq, uint64* ind, uint64* Double, int* rf);
// The value byte of the position; true when it is not 0.
bool fare_PQ(type_PiSq* PiSq, int* Value, uint64* ind, uint64* Double, int* rf);

// Shape of a base from its short name: p, m, PEDONE, PawnMult, pro.
void TarnoTotal_forma(TarnoTotalBase* tb, const char* nome);

// ---- Registry and files ----

// Tablebase code of a letter of a short name (0 for any other character).
uint8 lettera_codice(char c);

// Enters a base (short or long name) into record tb; false when nothing was
// entered (already registered, empty name or the registry is full).
bool TarnoTotal_add(TarnoTotalBase* tb, const char* NOME);
// Registers a finished base from its files; true when it is usable.
bool TarnoTotal_registro(const char* nome);
// Base number of a name, -1 when not registered.
sint32 TarnoTotal_scop(const char* NOME);
// Takes a base out of use: closes its data file and clears its table entries.
void TarnoTotal_sott(const char* NOME);
// Scans a directory and registers every base whose index file is there.
void GetTotalBase(const char* A);
// 0 when the file exists, -1 otherwise.
sint32 STAT(const char* filename);
// Wrap points of the offsets ind[0..N) into T->supp_indice; false (after a
// message naming percorso) when there are more than MAX_SUPP of them or a block
// length is not 1..65536.
bool TarnoTotal_supp(TarnoTotalBase* T, const uint32* ind, uint32 N, const char* percorso);
// Byte offset of block k in the data file, wraps included.
uint64 TarnoTotal_offset(const TarnoTotalBase* T, uint64 k);
// Where block k of T lies in its data file (offset and compressed length) and
// how many values it holds; false when T has no such block.
bool TarnoTotal_blocco(const TarnoTotalBase* T, uint64 k, uint64* offset, uint32* lun, uint32* valori);
// Takes the base of record T out of use and releases its index.
void TarnoTotal_ritira(TarnoTotalBase* T);
// Writes an index file for the block offsets (modulo 2^32) indici[0..N).
bool TarnoTotal_scrivi_indice(const char* percorso, const uint32* indici, uint32 N);
// Forgets every registered base and every cached block (start of a run or test).
void TarnoTotal_svuota();

// ---- Block cache ----

void SetTotalBaseCache(uint64 mb);
void InitInitTotalBaseCache(uint64 mb);
// Value byte of a position number; 0 when it cannot be read.
sint32 tot_valu(TarnoTotalBase* tb, uint64 PositionCount);
// Loads the blocks of king slice rf into the cache.
void re_fetta(TarnoTotalBase* tb, uint64 rf);
// Cached page holding the position number, or null when the block is unreadable.
uint8* scopPILA(TarnoTotalBase* tb, uint64 PositionCount);
