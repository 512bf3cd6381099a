// Agreement of the triple-base probe with the total bases: every legal
// position of a material, both sides to move, is set up on a position record
// and answered by both; the total-base value is reduced to win/draw/loss.
// Header-only, shared by the tests and the agreement benchmark; the probe is
// handed in, so that each can use the engine's or the generator's moves.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "TarnoTotalBaseScore.h"
#include "Tarno_iniz.h"
#include "mobility.h"
#include "position.h"

struct TripleConteggio {
  uint64 posizioni = 0;   // legal positions visited
  uint64 mancanti = 0;    // the total bases had no value
  uint64 sconosciute = 0; // the triple probe answered "unknown"
  uint64 errori = 0;      // the triple probe answered something else
  std::string primo;      // the first position that failed, as a FEN
  void operator+=(const TripleConteggio& o) {
    posizioni += o.posizioni;
    mancanti += o.mancanti;
    sconosciute += o.sconosciute;
    errori += o.errori;
    if (primo.empty()) primo = o.primo;
  }
};

// Engine piece codes of a short name (QRr); bishops get the light code and
// take the square colour's code when placed.
inline std::vector<int> triple_pezzi(const std::string& nome) {
  std::vector<int> p;
  for (char c : nome) {
    int code = -1;
    switch (c & ~0x20) {
      case 'P': code = wEnumP; break;
      case 'N': code = wEnumN; break;
      case 'B': code = wEnumBL; break;
      case 'R': code = wEnumR; break;
      case 'Q': code = wEnumQ; break;
    }
    if (code > 0) p.push_back(c >= 'a' ? code + 8 : code);
  }
  return p;
}

// FEN of the position (placement and side; no castling, no en passant).
inline std::string triple_fen(const typePOS* P) {
  static const char L[] = ".PNKBBRQ.pnkbbrq";
  std::string f;
  for (int r = 7; r >= 0; r--) {
    int vuote = 0;
    for (int c = 0; c < 8; c++) {
      const int x = P->sq[r * 8 + c];
      if (!x) {
        vuote++;
        continue;
      }
      if (vuote) f += (char)('0' + vuote), vuote = 0;
      f += L[x];
    }
    if (vuote) f += (char)('0' + vuote);
    if (r) f += '/';
  }
  return f + (P->wtm ? " w - - 0 1" : " b - - 0 1");
}

// Calls fn(P) for every legal position of the kings and men (engine codes)
// with the white king on a square of reBianco (and the black king on one of
// reNero), both sides to move, with the attack maps current. P must have its
// per-ply stack.
template <class Fn>
void triple_legali(typePOS* P, const std::vector<int>& pezzi, uint64 reBianco, Fn&& fn, uint64 reNero = ~0ULL) {
  const int n = (int)pezzi.size();
  std::vector<int> quadri(n);
  typeDYNAMIC* D = P->DYN_ROOT;
  P->DYN = D;
  auto visita = [&](int wK, int bK) {
    std::memset(P->sq, 0, sizeof(P->sq));
    std::memset(P->bitboard, 0, sizeof(P->bitboard));
    P->OccupiedBW = P->OccupiedL90 = P->OccupiedL45 = P->OccupiedR45 = 0;
    auto metti = [&](int s, int piece) {
      P->sq[s] = (uint8)piece;
      P->bitboard[piece] |= SqSet[s];
      P->bitboard[piece & 8] |= SqSet[s];
      OccupancySet(P, s);
    };
    metti(wK, wEnumK);
    metti(bK, bEnumK);
    for (int i = 0; i < n; i++) {
      int piece = pezzi[i];
      if ((piece & 7) == wEnumBL && (DARK & SqSet[quadri[i]])) piece++;
      metti(quadri[i], piece);
    }
    P->wKsq = (uint8)wK;
    P->bKsq = (uint8)bK;
    for (int wtm = 0; wtm < 2; wtm++) {
      P->wtm = (uint8)wtm;
      std::memset(D, 0, sizeof(*D));
      P->height = 0;
      P->StackHeight = 0;
      Mobility(P);
      // The side not to move may not be in check.
      if (wtm ? D->bKcheck : D->wKcheck) continue;
      fn(P);
    }
  };
  auto uomini = [&](auto&& self, int i, uint64 occupati, int wK, int bK) -> void {
    if (i == n) {
      visita(wK, bK);
      return;
    }
    const bool pedone = (pezzi[i] & 7) == wEnumP;
    const int alto = (i > 0 && pezzi[i] == pezzi[i - 1]) ? quadri[i - 1] : 64;
    for (int s = 0; s < alto; s++) {
      if ((occupati & SqSet[s]) || (pedone && (s < 8 || s > 55))) continue;
      quadri[i] = s;
      self(self, i + 1, occupati | SqSet[s], wK, bK);
    }
  };
  for (uint64 b = reBianco; b; BitClear(b))
    for (int bK = 0, wK = BSF(b); bK < 64; bK++)
      if (bK != wK && !(AttK[wK] & SqSet[bK]) && (reNero & SqSet[bK])) uomini(uomini, 0, SqSet[wK] | SqSet[bK], wK, bK);
}

// The triple probe against the total bases over every legal position of a
// material (white king on reBianco). probe(P, &v) is the triple probe.
template <class Sonda>
TripleConteggio triple_accordo(typePOS* P, const std::vector<int>& pezzi, uint64 reBianco, Sonda&& probe) {
  TripleConteggio out;
  triple_legali(P, pezzi, reBianco, [&](typePOS* P) {
    out.posizioni++;
    int t, v;
    const bool totale = TarnoTotalBaseScore(P, &t);
    Mobility(P);
    const bool triplo = probe(P, &v);
    bool male = false;
    if (!totale) {
      out.mancanti++;
      male = true;
    } else if (!triplo) {
      out.sconosciute++;
      male = true;
    } else if (v != (t == 1 ? 1 : t == 2 ? 0 : -1)) {
      out.errori++;
      male = true;
    }
    if (male && out.primo.empty()) out.primo = triple_fen(P);
  });
  return out;
}
