// Same-type groups of a base's slots: equal men stand in consecutive slots and
// share one folded value in the position number.
#pragma once
#include "TarnoTotalBase.h"
#include "Tarno_iniz.h"

struct Gruppi {
  int capo[4] = {0, 1, 2, 3};  // first slot of the slot's group
  int dim[4] = {};             // size of the slot's group (1 alone, 0 for an empty slot)

  Gruppi() = default;
  explicit Gruppi(const uint8 p[4]) {
    for (int c = 0; c < 4; c++) capo[c] = c, dim[c] = p[c] ? 1 : 0;
    auto lega = [&](int g, int d) {
      for (int c = g; c < g + d; c++) capo[c] = g, dim[c] = d;
    };
    if (p[0] && p[0] == p[1] && p[1] == p[2] && p[2] == p[3]) {
      lega(0, 4);
    } else if (p[0] && p[0] == p[1] && p[1] == p[2]) {
      lega(0, 3);
    } else if (p[1] && p[1] == p[2] && p[2] == p[3]) {
      lega(1, 3);
    } else {
      for (int c = 0; c < 3; c++)
        if (p[c] && p[c] == p[c + 1] && dim[c] == 1) lega(c, 2);
    }
  }

  static bool pedone(uint8 code) { return code == tbP || code == tbp; }

  // Folded value of the group led by slot g from the slot values x (squares,
  // pawns counted from a2).
  uint64 valore(int g, const uint32 x[4]) const {
    switch (dim[g]) {
      case 0: return 0;
      case 1: return x[g];
      case 2: return (uint64)STESSO2[x[g]][x[g + 1]];
      case 3: return (uint64)STESSO3[x[g]][x[g + 1]][x[g + 2]];
      default: return (uint64)STESSO4[x[g]][x[g + 1]][x[g + 2]][x[g + 3]];
    }
  }

  // Squares of the slots from their folded values.
  void spiega(const uint8 p[4], const uint32 x[4], uint8 sq[4]) const {
    for (int g = 0; g < 4; g++) {
      if (capo[g] != g || !dim[g]) continue;
      const bool ped = pedone(p[g]);
      const uint32 v = x[g];
      uint32 e;
      switch (dim[g]) {
        case 1: sq[g] = (uint8)(v + (ped ? 8 : 0)); continue;
        case 2: e = ped ? Sq2Pawn[v] : Sq2Normal[v]; break;
        case 3: e = (uint32)(ped ? quad_tre_pedone[v] : quad_tre_normale[v]); break;
        default: e = (uint32)(ped ? quad_quat_pedone[v] : quad_quat_normale[v]); break;
      }
      for (int k = 0; k < dim[g]; k++) sq[g + k] = (uint8)((e >> (6 * k)) & 63);
    }
  }

  // Number within the king slice of the squares sq (already in the base's frame).
  uint64 piega(const TarnoTotalBase* T, const uint8 sq[4]) const {
    uint32 x[4];
    for (int c = 0; c < 4; c++) x[c] = !T->p[c] ? 0 : pedone(T->p[c]) ? sq[c] - 8u : sq[c];
    uint64 ind = 0;
    for (int c = 0; c < 4; c++) ind = ind * T->m[c] + (capo[c] == c ? valore(c, x) : 0);
    return ind;
  }
};
