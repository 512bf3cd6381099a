// Construction of the index lookup tables.
#include "Tarno_iniz.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "TarnoTotalBase.h"

// Fills the lookup tables that turn piece placements into compact index numbers and back. Symmetry
// tables move a position so that the second king lands in a small region; king-pair tables then
// number the placements left, and set tables number unordered groups of two, three or four
// squares. InitTotalBaseUtility runs the three builders, which don't depend on each other, so it
// must be called before any table is read.
sint32 col_scamb[16];
uint8 lanc_oriz[64], lanc_vert[64], lanc_diag[64];
uint8 lanc_norm[8][64];
uint8 lanc_pedone[4][64];
uint8 oLANC[64][64];
sint16 RE_normale[64][64], RE_pedone[64][64];
uint16 inverso_normale_re[RE_NORMALE_NUM], inverso_pedone_re[RE_PEDONE_NUM];
sint32 STESSO2[64][64];
sint32 STESSO3[64][64][64];
// Stays null until a call with a nonzero Build; the quad_quat tables likewise stay zero until
// then.
sint32 (*STESSO4)[64][64][64] = nullptr;
uint16 Sq2Normal[COPPIE_NORMALE], Sq2Pawn[COPPIE_PEDONE];
sint32 quad_tre_normale[TRIPLE_NORMALE], quad_tre_pedone[TRIPLE_PEDONE];
sint32 quad_quat_normale[QUATTRO_NORMALE], quad_quat_pedone[QUATTRO_PEDONE];

namespace {

int File(int s) { return s & 7; }
int Rank(int s) { return s >> 3; }
bool Adjacent(int a, int b) { return std::abs(File(a) - File(b)) <= 1 && std::abs(Rank(a) - Rank(b)) <= 1; }

// The ten squares a1 b1 c1 d1 b2 c2 d2 c3 d3 d4: files a-d, on or below the diagonal.
bool InTriangle(int s) { return File(s) <= 3 && Rank(s) <= File(s); }

void InitSymmetries() {
  // Toggling bit 3 swaps 1 with 9, 2 with 10 and so on, while 0 and 8 map to themselves.
  for (int x = 0; x < 16; x++) col_scamb[x] = (x == 0 || x == 8) ? x : x ^ 8;
  for (int s = 0; s < 64; s++) {
    lanc_oriz[s] = s ^ 7;
    lanc_vert[s] = s ^ 56;
    lanc_diag[s] = File(s) * 8 + Rank(s);
  }
  for (int u = 0; u < 8; u++)
    for (int s = 0; s < 64; s++) {
      // The flips come before the diagonal reflection, the order in which oLANC picks its bits.
      // Most maps undo themselves, but 3 and 5 are quarter turns that undo each other.
      int t = s;
      if (u & 4) t = lanc_oriz[t];
      if (u & 2) t = lanc_vert[t];
      if (u & 1) t = lanc_diag[t];
      lanc_norm[u][s] = t;
    }
  for (int s = 0; s < 64; s++) {
    lanc_pedone[0][s] = s;
    lanc_pedone[1][s] = s ^ 56;
    lanc_pedone[2][s] = s ^ 7;
    lanc_pedone[3][s] = s ^ 63;
  }
  for (int k1 = 0; k1 < 64; k1++)
    for (int k2 = 0; k2 < 64; k2++) {
      int u = 0, a = k1, b = k2;
      if (File(b) >= 4) u |= 4, a ^= 7, b ^= 7;
      if (Rank(b) >= 4) u |= 2, a ^= 56, b ^= 56;
      // By now b is in files a-d and ranks 1-4. If b lies on the diagonal, a decides. For k2 = 63
      // both flips apply, b becomes 0, and bit 1 depends on a alone.
      if (Rank(b) > File(b) || (Rank(b) == File(b) && Rank(a) > File(a))) u |= 1;
      oLANC[k1][k2] = u;
    }
}

void InitKingPairs() {
  int n = 0, q = 0;
  for (int k2 = 0; k2 < 64; k2++)
    for (int k1 = 0; k1 < 64; k1++) {
      RE_normale[k1][k2] = -1;
      RE_pedone[k1][k2] = -1;
      if (k1 == k2 || Adjacent(k1, k2)) continue;
      // With k2 on the diagonal, reflection leaves it fixed, so k1 above the diagonal would
      // duplicate a mirrored pair; it keeps -1.
      if (InTriangle(k2) && (Rank(k2) != File(k2) || Rank(k1) <= File(k1))) {
        inverso_normale_re[n] = k1 * 64 + k2;
        RE_normale[k1][k2] = n++;
      }
      // Pawns rule out vertical and diagonal symmetry, so only the left-right mirror halves the
      // squares of k2.
      if (File(k2) <= 3) {
        inverso_pedone_re[q] = k1 * 64 + k2;
        RE_pedone[k1][k2] = q++;
      }
    }
}

// Pair, triple and quadruple numbers. The inverse tables enumerate the sets
// largest element first, each inner element below the one outside it, so the
// running counter equals the set's number.
void InitSets(bool build) {
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      int hi = a > b ? a : b, lo = a > b ? b : a;
      // {5,2} gives 10 + 2 = 12 in either order. The squares must differ: {5,5} would give 15, the
      // number of {6,0}.
      STESSO2[a][b] = binomiale(hi, 2) + lo;
      for (int c = 0; c < 64; c++) {
        int v[3] = {a, b, c};
        if (v[0] < v[1]) std::swap(v[0], v[1]);
        if (v[1] < v[2]) std::swap(v[1], v[2]);
        if (v[0] < v[1]) std::swap(v[0], v[1]);
        STESSO3[a][b][c] = binomiale(v[0], 3) + binomiale(v[1], 2) + v[2];
      }
    }
  int n = 0;
  for (int g = 0; g < 64; g++)
    for (int k = 0; k < g; k++) Sq2Normal[n++] = g | k << 6;
  n = 0;
  // Pawn squares run from 8 to 55, so the counter matches the set number of the squares less 8:
  // {10,9} is entry 2, as is {2,1}.
  for (int g = 8; g < 56; g++)
    for (int k = 8; k < g; k++) Sq2Pawn[n++] = g | k << 6;
  n = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < a; b++)
      for (int c = 0; c < b; c++) quad_tre_normale[n++] = a | b << 6 | c << 12;
  n = 0;
  for (int a = 8; a < 56; a++)
    for (int b = 8; b < a; b++)
      for (int c = 8; c < b; c++) quad_tre_pedone[n++] = a | b << 6 | c << 12;
  if (!build) return;

  // Takes 64 MiB with 4-byte entries, hence built only on request; a repeated call reuses the
  // allocation.
  if (!STESSO4) STESSO4 = new sint32[64][64][64][64];
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++)
      for (int c = 0; c < 64; c++)
        for (int d = 0; d < 64; d++) {
          int v[4] = {a, b, c, d};
          for (int i = 1; i < 4; i++)  // descending insertion sort
            for (int j = i; j > 0 && v[j - 1] < v[j]; j--) std::swap(v[j - 1], v[j]);
          STESSO4[a][b][c][d] = binomiale(v[0], 4) + binomiale(v[1], 3) + binomiale(v[2], 2) + v[3];
        }
  n = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < a; b++)
      for (int c = 0; c < b; c++)
        for (int d = 0; d < c; d++) quad_quat_normale[n++] = a | b << 6 | c << 12 | d << 18;
  n = 0;
  for (int a = 8; a < 56; a++)
    for (int b = 8; b < a; b++)
      for (int c = 8; c < b; c++)
        for (int d = 8; d < c; d++) quad_quat_pedone[n++] = a | b << 6 | c << 12 | d << 18;
}

}  // namespace

void InitTotalBaseUtility(uint8 Build) {
  InitSymmetries();
  InitKingPairs();
  InitSets(Build != 0);
  std::strcpy(TOTAL_BASE_DIRECTORY, "TarnoTotalBase");
  std::strcpy(COMPRESSA_PREFISSO, "iCOMP.");
  // Each call overwrites the whole table, so entries set earlier are lost.
  std::memset(TotalBaseTable, 0xff, sizeof(TotalBaseTable));
}
