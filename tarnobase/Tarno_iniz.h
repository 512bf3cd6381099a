// Lookup tables of the tablebase index, filled once by InitTotalBaseUtility and
// read-only afterwards. Reader and writer of stored bases depend on every entry.
#pragma once
#include "bits.h"

// Sizes of the pair, triple and quadruple numberings on 64 squares and on the
// 48 pawn squares a2..h7.
constexpr int COPPIE_NORMALE = 2016, COPPIE_PEDONE = 1128;
constexpr int TRIPLE_NORMALE = 41664, TRIPLE_PEDONE = 17296;
constexpr int QUATTRO_NORMALE = 635376, QUATTRO_PEDONE = 194580;
// King pairs without and with pawns.
constexpr int RE_NORMALE_NUM = 462, RE_PEDONE_NUM = 1806;

// Colour swap of a tablebase piece code (0 and 8 stay).
extern sint32 col_scamb[16];
// Single board symmetries: file mirror, rank mirror, a1-h8 reflection.
extern uint8 lanc_oriz[64], lanc_vert[64], lanc_diag[64];
// The eight symmetries: bit 2 file mirror, then bit 1 rank mirror, then bit 0 diagonal.
extern uint8 lanc_norm[8][64];
// Symmetries allowed with pawns: identity, rank mirror, file mirror, both.
extern uint8 lanc_pedone[4][64];
// Symmetry number used without pawns for [king to move][other king].
extern uint8 oLANC[64][64];
// King-pair numbers after the symmetry, -1 where the pair has none.
extern sint16 RE_normale[64][64], RE_pedone[64][64];
// Inverses of the king-pair numbers: K1 * 64 + K2.
extern uint16 inverso_normale_re[RE_NORMALE_NUM], inverso_pedone_re[RE_PEDONE_NUM];
// Numbers of unordered pairs and triples of squares (any argument order).
extern sint32 STESSO2[64][64];
extern sint32 STESSO3[64][64][64];
// Numbers of sets of four squares, [64][64][64][64]; only built for the generator
// (null in the engine).
extern sint32 (*STESSO4)[64][64][64];
// Inverse pair tables: larger | smaller << 6.
extern uint16 Sq2Normal[COPPIE_NORMALE], Sq2Pawn[COPPIE_PEDONE];
// Inverse triple tables: largest | middle << 6 | smallest << 12.
extern sint32 quad_tre_normale[TRIPLE_NORMALE], quad_tre_pedone[TRIPLE_PEDONE];
// Inverse quadruple tables: a | b << 6 | c << 12 | d << 18 with a > b > c > d;
// only built for the generator.
extern sint32 quad_quat_normale[QUATTRO_NORMALE], quad_quat_pedone[QUATTRO_PEDONE];

// Binomial coefficient C(n, k) for the small arguments of the numbering (k <= 4).
static inline uint64 binomiale(uint64 n, int k) {
  uint64 r = 1;
  for (int i = 0; i < k; i++) {
    if (n < (uint64)i + 1) return 0;
    r = r * (n - i) / (i + 1);
  }
  return r;
}

// Fills every table above; Build = 1 also builds the generator-only ones.
// Sets the default total-base directory and the index-file prefix.
void InitTotalBaseUtility(uint8 Build);
