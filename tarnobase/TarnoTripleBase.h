// Triple bases: win/draw/loss tables for endings with at most three men
// besides the kings. The record of a loaded base, the registry, the loader and
// the lookup of a stored value. The registry is filled only while no search
// runs and is read without locks by every thread afterwards.
#pragma once
#include <vector>

#include "bits.h"
#include "position.h"

constexpr int MAX_TRIPLE_BASES = 1024;

// Value codes of the file: the side to move wins, draws, loses.
enum : uint8 { TRIPLE_VINCE = 1, TRIPLE_PATTA = 2, TRIPLE_PERDE = 3 };

struct TarnoTripleBase {
  uint8* data;     // token data, nb blocks of prop_ind bytes
  sint32* ind;     // block index padded to a power of two with cnt << 2
  sint32 prop_ind; // block size in bytes
  uint8 w[4];      // w[s]: value code of state s (w[2] = 0: a single value w[1])
  uint8 wi[4];     // wi[c]: state of value code c
  sint8 p[4];      // piece codes of the name's letters, 0 for none
  sint32 cnt;      // positions of the base
  sint32 index;    // length of ind minus 1
  sint32 by;       // token data bytes
  sint32 bs;       // log2(length of ind) - 2, -1 for an index of length 2
  uint16 m[4];     // multipliers of the position number, slot by slot
  char nome[8];    // name, upper case for the side to move
  sint32 nb;       // blocks
};

// The registry: NUM_TRIPLE_BASES records in use; TRIPLE_BASE_TABLE maps four
// piece codes to -1 or record number + (slot permutation << 16), field i of
// the permutation (bits 2i, 2i + 1) naming the looked-up piece of slot i.
extern TarnoTripleBase TABLE_TRIPLE_BASES[MAX_TRIPLE_BASES];
extern sint32 NUM_TRIPLE_BASES;
extern sint32 TRIPLE_BASE_TABLE[16][16][16][16];
// Root of the triple-base tree (subdirectories by number of men).
extern char TRIPLE_DIR[1024];

// Square enumerations: squares in index order, each table ended by -1.
// ENUM0 stands for an absent man (a single entry -2, no square).
extern const sint8 ENUM0[2], ENUMn[65], ENUM_ALF[65], ENUM_BI_PED[49], ENUM_NE_PED[49];
// Their inverses (square -> index, -1 for a square without one).
extern sint8 nMUNE[64], alfMUNE[64], bipedMUNE[64], nepedMUNE[64];

// Start-up: the inverse enumerations and an empty registry.
void READY_TRIPLE_BASE();
// Empties the registry: every table entry -1, no base loaded.
void INIT_TRIPLE_BASE();
// Scans a directory and loads every entry named TRIPLE.<name> or triple.<name>.
void GetTripleBase(const char* dir);
// Loads <TRIPLE_DIR>/<men>/TRIPLE.<fnin> (fnin in file form, Kwqbr, or short
// form, Qr). A file that is missing, damaged or of a material already loaded is
// reported (the last silently) and left out; true when the base was loaded.
bool load_triple(const char* fnin);
// Fills nome, p and m of the record from a name and registers it.
void tarno_triple_utilita(TarnoTripleBase* triple, const char* iNOME);
// Record of a short name (up to four letters, any order), of a record number
// (a name starting with a digit), or null.
TarnoTripleBase* cog_triple(const char* I);
// Frees every loaded base and empties the registry.
void CleanupTriple();
// Takes the base of a material (short name, any order) out of use and frees it;
// its record number is not reused.
void triple_ritira(const char* nome);
// Prints the number of bases and the memory they use.
void triple_statistica();
// File form (Kwqwrbr) to short form (QRr), in place. False, with I unchanged,
// when I is not a file-form name of one to three men.
bool un_windows_triple(char* I);

// Positions of a base of the short name (1 to 3 letters): king pairs times the
// multipliers; 0 for a name that is not one.
uint64 triple_posizioni(const char* nome);

// Value code (1 to 3) of position n of a base; 0 when n is outside the base.
// Reads only the base's own block of data and its index.
int TarnoTriple_valu(const TarnoTripleBase* base, uint64 n);
// The value stored for the placement of the position (side to move's view:
// +1 win, 0 draw, -1 loss), captures not resolved; false when no loaded base
// covers it. Bare kings are a draw.
bool triple_opera(const typePOS* POSITION, int* t);

// The value codes 1, 2, 3 ordered into states by descending count C[code]
// (ties: draw, win, loss): w[s] receives the code of state s.
void triple_ordine(const sint32 C[4], uint8 w[4]);
// The file of a base of n positions whose codes (1 to 3) stand two bits each
// in tabella (position i in bits 2 (i mod 4) of byte i / 4), with the states
// w and blocks of the given size. At least two codes occur.
std::vector<uint8> triple_codifica(const uint8* tabella, uint64 n, const uint8 w[4], int blocco);

// Reads one block's tokens from state s: calls run(state, length, singleton,
// other) for each token (a singleton token stands for one position of state
// other, then length positions of state s). Length bytes are read only as far
// as the block's end; *taglio receives the number of length bits read of a
// token cut there (0 when the last token is whole).
template <class Fn> void triple_blocco(const uint8* b, int size, int s, Fn&& run, int* taglio) {
  static constexpr uint8 NX[8] = {0, 0, 2, 3, 1, 3, 1, 2};
  *taglio = 0;
  for (int i = 0; i < size;) {
    const uint8 c = b[i++];
    uint64 len = c & 31;
    int bits = 5;
    bool segue = c & 0x80;
    while (segue && i < size) {
      const uint8 d = b[i++];
      // No real run needs more than 40 bits; longer ones only come from damage.
      if (bits < 40)
        len += (uint64)(d & 0x7f) << bits;
      else
        len |= 1ULL << 50;
      bits += 7;
      segue = d & 0x80;
    }
    if (segue) *taglio = bits;
    const int o = NX[2 * s + ((c >> 6) & 1)];
    if (c & 0x20) {
      if (!run(s, len, true, o)) return;
    } else {
      s = o;
      if (!run(s, len, false, o)) return;
    }
  }
}
