// Triple bases: square enumerations, the position number of a placement and
// the lookup of its stored value.
#include "TarnoTripleBase.h"

#include <algorithm>
#include <utility>

#include "TarnoTotalBase.h"
#include "Tarno_iniz.h"

// Knights, rooks and queens: the board in 2x2 squares, quarter by quarter.
const sint8 ENUMn[65] = {
    A1, A2, B1, B2, A3, A4, B3, B4, C1, C2, D1, D2, C3, C4, D3, D4, A8, A7, B8, B7, A6, A5,
    B6, B5, C8, C7, D8, D7, C6, C5, D6, D5, H1, H2, G1, G2, H3, H4, G3, G4, F1, F2, E1, E2,
    F3, F4, E3, E4, H8, H7, G8, G7, H6, H5, G6, G5, F8, F7, E8, E7, F6, F5, E6, E5, -1};
// Bishops: the dark squares (0-31), then the light ones, diagonal by diagonal.
const sint8 ENUM_ALF[65] = {
    A1, A3, B2, C1, A5, B4, C3, D2, E1, A7, B6, C5, D4, E3, F2, G1, B8, C7, D6, E5, F4, G3,
    H2, D8, E7, F6, G5, H4, F8, G7, H6, H8, H1, H3, G2, F1, H5, G4, F3, E2, D1, H7, G6, F5,
    E4, D3, C2, B1, G8, F7, E6, D5, C4, B3, A2, E8, D7, C6, B5, A4, C8, B7, A6, A8, -1};
const sint8 ENUM0[2] = {-2, -1};
// Pawns of the side to move from a2 upwards; of the other side from a7 downwards.
const sint8 ENUM_BI_PED[49] = {
    A2, B2, C2, D2, E2, F2, G2, H2, A3, B3, C3, D3, E3, F3, G3, H3, A4, B4, C4, D4, E4, F4, G4, H4, A5,
    B5, C5, D5, E5, F5, G5, H5, A6, B6, C6, D6, E6, F6, G6, H6, A7, B7, C7, D7, E7, F7, G7, H7, -1};
// Entry i is the vertical mirror of entry i in ENUM_BI_PED, so a pawn keeps its index when colours
// are swapped and the board is flipped.
const sint8 ENUM_NE_PED[49] = {
    A7, B7, C7, D7, E7, F7, G7, H7, A6, B6, C6, D6, E6, F6, G6, H6, A5, B5, C5, D5, E5, F5, G5, H5, A4,
    B4, C4, D4, E4, F4, G4, H4, A3, B3, C3, D3, E3, F3, G3, H3, A2, B2, C2, D2, E2, F2, G2, H2, -1};

// For pawns, squares on the first and last rank stay -1, which makes triple_opera decline the
// position.
sint8 nMUNE[64], alfMUNE[64], bipedMUNE[64], nepedMUNE[64];

namespace {

void Inverso(const sint8* e, sint8* inv) {
  for (int s = 0; s < 64; s++) inv[s] = -1;
  for (int i = 0; e[i] >= 0; i++) inv[e[i]] = (sint8)i;
}

// Tablebase code of an engine piece code (dark bishops become light ones).
constexpr uint8 XM[16] = {0, 1, 2, 3, 4, 4, 6, 7, 8, 9, 10, 11, 12, 12, 14, 15};

// An empty slot gives index 0 whatever square it carries.
inline sint32 Indice(uint8 code, int s) {
  switch (code) {
    case 0: return 0;
    case tbP: return bipedMUNE[s];
    case tbp: return nepedMUNE[s];
    case tbB:
    case tbb: return alfMUNE[s];
    default: return nMUNE[s];
  }
}

}  // namespace

// Has to run before any base is loaded, since it also empties the registry.
void READY_TRIPLE_BASE() {
  Inverso(ENUMn, nMUNE);
  Inverso(ENUM_ALF, alfMUNE);
  Inverso(ENUM_BI_PED, bipedMUNE);
  Inverso(ENUM_NE_PED, nepedMUNE);
  INIT_TRIPLE_BASE();
}

// Finds the block holding n by binary search, then walks its runs until n is passed.
int TarnoTriple_valu(const TarnoTripleBase* T, uint64 n) {
  if (!T->w[2]) return T->w[1];
  if (n >= (uint64)T->cnt) return 0;
  // The last block whose first position is not above n; the padding entries
  // (cnt << 2) are above every position.
  const sint32* ind = T->ind;
  int j = 0;
  // The length of ind is a power of two, so j + step stays inside it. With first positions 0, 100,
  // 250 and padding 400, n = 260 takes step 2, refuses step 1 and ends at j = 2.
  for (int step = (T->index + 1) >> 1; step; step >>= 1)
    if ((uint64)(ind[j + step] >> 2) <= n) j += step;
  sint64 x = (sint64)(n - (uint64)(ind[j] >> 2));
  // The low two bits of an index entry hold a value code, which wi turns into the state the
  // block's first token starts from.
  int stato = T->wi[ind[j] & 3];
  int taglio;
  triple_blocco(T->data + (size_t)j * T->prop_ind, T->prop_ind, stato,
                [&](int s, uint64 len, bool singolo, int o) {
                  // x counts the positions still to pass. From x = 10, a run of 8 leaves 2; a
                  // singleton token of length 5 then takes 1 and 5, so x turns negative and the
                  // answer is that token's run state.
                  if (singolo) {
                    if (x == 0) {
                      stato = o;
                      return false;
                    }
                    x -= 1;
                  }
                  x -= (sint64)len;
                  stato = s;
                  return x >= 0;
                },
                &taglio);
  // If the tokens end with x still not negative, the last run's state holds, because a length cut
  // at the block's end reads too short.
  return T->w[stato];
}

bool triple_opera(const typePOS* P, int* t) {
  uint8 code[4] = {0, 0, 0, 0}, quadro[4] = {0, 0, 0, 0};
  int n = 0;
  bool pedoni = false;
  for (uint64 b = P->OccupiedBW & ~(SqSet[P->wKsq] | SqSet[P->bKsq]); b; BitClear(b)) {
    if (n == 4) return false;
    const int s = BSF(b);
    code[n] = XM[P->sq[s] & 15];
    quadro[n] = (uint8)s;
    pedoni |= code[n] == tbP || code[n] == tbp;
    n++;
  }
  if (!n) {
    *t = 0;
    return true;
  }
  int K1 = P->wKsq, K2 = P->bKsq;
  // The lookup is made from the mover's side, so with Black to move the codes change colour and K1
  // becomes Black's king.
  if (!P->wtm) {
    for (int i = 0; i < n; i++) code[i] = (uint8)col_scamb[code[i]];
    std::swap(K1, K2);
  }
  // Bits 16 and up reorder the men into the base's slots: a first field of 2 puts code[2] and its
  // square into slot 0.
  const sint32 e = TRIPLE_BASE_TABLE[code[0]][code[1]][code[2]][code[3]];
  if (e == -1) return false;
  const TarnoTripleBase* T = &TABLE_TRIPLE_BASES[e & 0xffff];
  if (!T->w[2]) {
    *t = 2 - T->w[1];
    return true;
  }
  uint8 c[4], q[4];
  for (int i = 0; i < 4; i++) {
    const int k = (e >> (16 + 2 * i)) & 3;
    c[i] = code[k];
    q[i] = quadro[k];
  }
  const uint8* L;
  int k;
  if (pedoni) {
    // One of four square maps: Black to move with the white king on g1 gives 1 + 2 = 3. Kings and
    // men must go through the same map.
    const int r = (P->wtm ? 0 : 1) + (FILE_OF(K2) >= 4 ? 2 : 0);
    L = lanc_pedone[r];
    k = RE_pedone[L[K1]][L[K2]];
  } else {
    L = lanc_norm[oLANC[K1][K2]];
    k = RE_normale[L[K1]][L[K2]];
  }
  if (k < 0) return false;
  sint32 x[4];
  for (int i = 0; i < 4; i++) {
    x[i] = Indice(c[i], L[q[i]]);
    if (x[i] < 0) return false;
  }
  // Like men are interchangeable, so their indices are sorted and merged into one number: 5, 2, 0
  // in any order give 10 + 1 + 0 = 11. The tests for a nonzero code keep empty slots from counting
  // as a pair.
  if (c[0] && c[0] == c[1] && c[1] == c[2]) {
    sint32 a = x[0], b = x[1], d = x[2];
    if (a < b) std::swap(a, b);
    if (b < d) std::swap(b, d);
    if (a < b) std::swap(a, b);
    x[0] = (sint32)(binomiale(a, 3) + binomiale(b, 2) + d);
    x[1] = x[2] = 0;
  } else if (c[0] && c[0] == c[1]) {
    const sint32 hi = std::max(x[0], x[1]), lo = std::min(x[0], x[1]);
    x[0] = (sint32)binomiale(hi, 2) + lo;
    x[1] = 0;
  } else if (c[1] && c[1] == c[2]) {
    const sint32 hi = std::max(x[1], x[2]), lo = std::min(x[1], x[2]);
    x[1] = (sint32)binomiale(hi, 2) + lo;
    x[2] = 0;
  }
  // Mixed-radix number with the last slot varying fastest: k = 2, x = 3, 5, 0, 0 and multipliers
  // 64, 64, 1, 1 give (2 * 64 + 3) * 64 + 5 = 8389.
  const uint64 num = ((((uint64)k * T->m[0] + x[0]) * T->m[1] + x[1]) * T->m[2] + x[2]) * T->m[3] + x[3];
  const int v = TarnoTriple_valu(T, num);
  if (!v) return false;
  *t = 2 - v;
  return true;
}
