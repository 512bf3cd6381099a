// Helpers shared by the total-base tests: one-time table set-up, the list of
// canonical names and a decoder from position numbers back to positions.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TarnoTotalBase.h"
#include "Tarno_iniz.h"

// Builds the index tables (generator variant, with the four-set tables) once.
inline void InitTabelle() {
  static bool fatto = false;
  if (!fatto) InitTotalBaseUtility(1);
  fatto = true;
}

// Every canonical short name with up to four letters, the empty name first.
inline std::vector<std::string> NomiCanonici() {
  const std::string A = "QRBNPqrbnp";
  std::vector<std::string> out;
  std::vector<int> v;
  auto ricorri = [&](auto&& self, int da) -> void {
    std::string s;
    for (int i : v) s += A[i];
    out.push_back(s);
    if (v.size() == 4) return;
    for (int i = da; i < 10; i++) {
      v.push_back(i);
      self(self, i);
      v.pop_back();
    }
  };
  ricorri(ricorri, 0);
  return out;
}

// Registers name with TarnoTotal_add, its "Adding" line swallowed.
inline TarnoTotalBase* AggiungiMuto(const char* nome) {
  testing::internal::CaptureStdout();
  TarnoTotalBase* T = &TABLE_TOTAL_BASES[NUM_TOTAL_BASES];
  bool ok = NUM_TOTAL_BASES < MAX_TOTAL_BASES && TarnoTotal_add(T, nome);
  testing::internal::GetCapturedStdout();
  return ok ? T : nullptr;
}

// The position with number `numero` of base T, White to move with the base's
// first side, its men in the canonical slots.
inline type_PiSq Decodifica(const TarnoTotalBase* T, uint64 numero) {
  type_PiSq P = {};
  uint64 x[4];
  for (int c = 3; c >= 0; c--) {
    x[c] = numero % T->m[c];
    numero /= T->m[c];
  }
  auto pedone = [](uint8 c) { return c == 1 || c == 9; };
  for (int c = 0; c < 4; c++) {
    P.pi[c] = T->p[c];
    if (!T->p[c]) continue;
    bool pd = pedone(T->p[c]);
    int g = 1;
    while (c + g < 4 && T->p[c + g] == T->p[c]) g++;
    uint32 e;
    switch (g) {
      case 4: e = pd ? quad_quat_pedone[x[c]] : quad_quat_normale[x[c]]; break;
      case 3: e = pd ? quad_tre_pedone[x[c]] : quad_tre_normale[x[c]]; break;
      case 2: e = pd ? Sq2Pawn[x[c]] : Sq2Normal[x[c]]; break;
      default: e = x[c] + (pd ? 8 : 0);
    }
    for (int i = 0; i < g; i++) {
      P.pi[c + i] = T->p[c];
      P.sq[c + i] = (e >> (6 * i)) & 63;
    }
    if (pd) P.pedone = 1;
    c += g - 1;
  }
  uint16 re = T->PEDONE ? inverso_pedone_re[numero] : inverso_normale_re[numero];
  P.wK = re >> 6;
  P.bK = re & 63;
  P.wtm = 1;
  return P;
}

struct Indice {
  bool ok;
  int tb, rf;
  uint64 ind, dbl;
  uint64 numero(const TarnoTotalBase* T) const { return (uint64)rf * T->PawnMult + ind; }
};

inline Indice Indicizza(type_PiSq P) {
  Indice r = {};
  r.ok = tot_ind_ott(&P, &r.tb, &r.ind, &r.dbl, &r.rf);
  return r;
}
