// Independent check of finished bases. Positions are rebuilt from their
// placements on a plain 64-square board, every legal move is generated and
// played on a copy of the board, and the stored value is compared with what the
// successors' values demand:
// - a win (1) needs a move into a position lost for the opponent;
// - a draw (2) has no such move, but one into a draw (or no move, not in check);
// - a loss 3 + n has every move into a win for the opponent; n is 0 when no move
//   stays in the pair of bases (mate, or only captures and promotions into won
//   smaller bases), else 1 + the largest win level of its quiet successors. The
//   win level of a won position is 0 when a capture or promotion wins, else the
//   smallest n of the losses its quiet moves reach.
// A double step that the opponent answers by an en-passant capture into a loss
// for the mover is refuted at once and does not count for n; one whose capture
// reaches a draw for the mover draws at best.
#include "Tarno_verifica.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Tarno_gen.h"
#include "Tarno_iniz.h"
#include "TarnoTotalBase.h"

namespace {

const int DIR_N[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int DIR_K[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

inline int Casa(int f, int r) { return (f < 0 || f > 7 || r < 0 || r > 7) ? -1 : r * 8 + f; }

// Men of colour off (0 White, 8 Black) attacking square s.
int Attaccanti(const uint8* b, int s, int off) {
  const int f = s & 7, r = s >> 3;
  int n = 0;
  const int pr = off ? r + 1 : r - 1;
  for (int df : {-1, 1}) {
    const int t = Casa(f + df, pr);
    n += t >= 0 && b[t] == off + tbP;
  }
  for (auto& d : DIR_N) {
    const int t = Casa(f + d[0], r + d[1]);
    n += t >= 0 && b[t] == off + tbN;
  }
  for (auto& d : DIR_K) {
    const int t = Casa(f + d[0], r + d[1]);
    n += t >= 0 && b[t] == off + tbK;
  }
  for (int k = 0; k < 8; k++) {
    const bool diag = DIR_K[k][0] && DIR_K[k][1];
    for (int g = f + DIR_K[k][0], h = r + DIR_K[k][1]; Casa(g, h) >= 0; g += DIR_K[k][0], h += DIR_K[k][1]) {
      const uint8 c = b[Casa(g, h)];
      if (!c) continue;
      n += c == off + tbQ || c == off + (diag ? tbB : tbR);
      break;
    }
  }
  return n;
}

// Value of the board in the registered bases (0 when none); ind and rf receive
// the position number's parts.
int Sonda(const uint8* b, int wK, int bK, int wtm, uint64* ind, int* rf, bool leggi) {
  type_PiSq Q = {};
  int n = 0;
  for (int s = 0; s < 64; s++) {
    const uint8 c = b[s];
    if (!c || c == tbK || c == tbk) continue;
    if (n == 4) return 0;
    Q.pi[n] = c;
    Q.sq[n] = (uint8)s;
    if (c == tbP || c == tbp) Q.pedone = 1;
    n++;
  }
  Q.wK = (uint8)wK;
  Q.bK = (uint8)bK;
  Q.wtm = (uint8)wtm;
  int v = 0;
  if (leggi) {
    fare_PQ(&Q, &v, ind, nullptr, rf);
  } else {
    v = ott_indice(&Q, ind, nullptr, rf) ? 1 : 0;
  }
  return v;
}

struct Mossa {
  int da, a;
  uint8 promo;   // tablebase code of the new man, 0 for none
  bool cattura;  // captures or promotes: play leaves the pair of bases
};

// Legal moves of White on board b (White to move, king on wK).
void Mosse(const uint8* b, int wK, std::vector<Mossa>& out) {
  out.clear();
  auto prova = [&](int da, int a, uint8 promo) {
    uint8 c[64];
    std::memcpy(c, b, 64);
    const bool preso = c[a] != 0;
    c[a] = promo ? promo : c[da];
    c[da] = 0;
    if (Attaccanti(c, da == wK ? a : wK, 8)) return;
    out.push_back({da, a, promo, preso || promo});
  };
  for (int s = 0; s < 64; s++) {
    const uint8 p = b[s];
    if (!p || p >= 8) continue;
    const int f = s & 7, r = s >> 3;
    auto verso = [&](int t) { return t >= 0 && (b[t] == 0 || (b[t] >= 8 && b[t] != tbk)); };
    switch (p) {
      case tbP: {
        const int u = s + 8;
        auto avanza = [&](int t) {
          if (r == 6)
            for (uint8 q : {tbQ, tbR, tbB, tbN}) prova(s, t, q);
          else
            prova(s, t, 0);
        };
        if (!b[u]) {
          avanza(u);
          if (r == 1 && !b[u + 8]) prova(s, u + 8, 0);
        }
        for (int df : {-1, 1}) {
          const int t = Casa(f + df, r + 1);
          if (t >= 0 && b[t] >= 8 && b[t] != tbk) avanza(t);
        }
        break;
      }
      case tbN:
        for (auto& d : DIR_N)
          if (verso(Casa(f + d[0], r + d[1]))) prova(s, Casa(f + d[0], r + d[1]), 0);
        break;
      case tbK:
        for (auto& d : DIR_K)
          if (verso(Casa(f + d[0], r + d[1]))) prova(s, Casa(f + d[0], r + d[1]), 0);
        break;
      default:
        for (int k = 0; k < 8; k++) {
          const bool diag = DIR_K[k][0] && DIR_K[k][1];
          if ((p == tbB && !diag) || (p == tbR && diag)) continue;
          for (int g = f + DIR_K[k][0], h = r + DIR_K[k][1]; Casa(g, h) >= 0; g += DIR_K[k][0], h += DIR_K[k][1]) {
            const int t = Casa(g, h);
            if (verso(t)) prova(s, t, 0);
            if (b[t]) break;
          }
        }
    }
  }
}

// Worst value for White (to move after the capture) of Black's legal en-passant
// replies to a White pawn that has just reached s by a double step; 0 if none.
int RispostaEP(const uint8* b, int wK, int bK, int s) {
  int peggiore = 0;
  for (int df : {-1, 1}) {
    const int c = Casa((s & 7) + df, s >> 3);
    if (c < 0 || b[c] != tbp) continue;
    uint8 d[64];
    std::memcpy(d, b, 64);
    d[c] = 0;
    d[s] = 0;
    d[s - 8] = tbp;
    if (Attaccanti(d, bK, 0)) continue;
    uint64 ind;
    int rf;
    const int v = Sonda(d, wK, bK, 1, &ind, &rf, true);
    peggiore = std::max(peggiore, v ? v : 255);
  }
  return peggiore;
}

struct Lato {
  TarnoTotalBase* T = nullptr;
  uint8 pi[4] = {};
  std::vector<uint8> V;  // stored values
  std::vector<uint8> W;  // win levels of won positions
};

constexpr uint8 NESSUNO = 255;

struct Verifica {
  uint64 errori = 0;
  int mostrati = 0;

  void errore(const Lato& X, uint64 num, int v, const char* atteso) {
    errori++;
    if (mostrati++ < 10) {
      std::printf("Mismatch %s #%llu: value %d, expected %s\n", X.T->string, (unsigned long long)num, v, atteso);
      std::fflush(stdout);
    }
  }

  // Successor values of a position: for each legal move, the value for the
  // opponent and the win level it carries.
  struct Figlio {
    int valore;   // for the opponent: 1 win, 2 draw, >= 3 loss, 0 missing
    int livello;  // for a quiet move into a win of the opponent: its win level
    bool quieta;  // stays in the pair and is not refuted by en passant
  };

  void Figli(const uint8* b, int wK, int bK, const Lato& Y, std::vector<Mossa>& mosse, std::vector<Figlio>& out) {
    Mosse(b, wK, mosse);
    out.clear();
    for (const Mossa& m : mosse) {
      uint8 c[64];
      std::memcpy(c, b, 64);
      c[m.a] = m.promo ? m.promo : c[m.da];
      c[m.da] = 0;
      const int k = m.da == wK ? m.a : wK;
      uint64 ind;
      int rf;
      Figlio F{0, 0, false};
      if (m.cattura) {
        F.valore = Sonda(c, k, bK, 0, &ind, &rf, true);
      } else {
        if (!Sonda(c, k, bK, 0, &ind, &rf, false)) {
          out.push_back(F);
          continue;
        }
        const uint64 num = (uint64)rf * Y.T->PawnMult + ind;
        F.valore = Y.V[num];
        F.livello = Y.W.empty() ? 0 : Y.W[num];
        F.quieta = true;
        if (b[m.da] == tbP && m.a - m.da == 16) {
          const int e = RispostaEP(c, k, bK, m.a);
          if (e >= 3) {
            F.valore = 1;
            F.quieta = false;
          } else if (e == 2 && F.valore >= 3) {
            F.valore = 2;
          }
        }
      }
      out.push_back(F);
    }
  }

  // Pass 1 (wins, draws, impossible positions, win levels) or pass 2 (loss
  // distances) over every placement of base X, whose quiet successors lie in Y.
  void Passo(Lato& X, const Lato& Y, int passo) {
    TarnoTotalBase* T = X.T;
    const bool pedone = T->PEDONE;
    const uint64 fette = pedone ? RE_PEDONE_NUM : RE_NORMALE_NUM;
    std::vector<uint8> visto(passo == 1 ? T->pro : 0, 0);
    std::vector<Mossa> mosse;
    std::vector<Figlio> figli;
    for (uint64 rf = 0; rf < fette; rf++) {
      const uint16 kk = pedone ? inverso_pedone_re[rf] : inverso_normale_re[rf];
      const int K1 = kk >> 6, K2 = kk & 63;
      uint8 sq[4] = {};
      enumera_posizioni(X.pi, sq, 0, [&]() {
        type_PiSq Q;
        for (int i = 0; i < 4; i++) Q.pi[i] = X.pi[i], Q.sq[i] = sq[i];
        Q.wK = (uint8)K1;
        Q.bK = (uint8)K2;
        Q.wtm = 1;
        Q.pedone = pedone;
        uint64 ind;
        int r;
        if (!ott_indice(&Q, &ind, nullptr, &r)) return;
        const uint64 num = rf * T->PawnMult + ind;
        const int v = X.V[num];
        if (passo == 2 && v < 3) return;
        if (passo == 1) visto[num] = 1;
        uint8 b[64] = {};
        bool possibile = true;
        b[K1] = tbK;
        b[K2] = tbk;
        for (int i = 0; i < 4; i++) {
          if (!X.pi[i]) continue;
          if (b[sq[i]]) possibile = false;
          b[sq[i]] = X.pi[i];
        }
        possibile = possibile && !Attaccanti(b, K2, 0) && Attaccanti(b, K1, 8) < 3;
        if (!possibile) {
          if (passo == 1 && v != 0) errore(X, num, v, "0 (no position)");
          return;
        }
        Figli(b, K1, K2, Y, mosse, figli);
        bool vince = false, patta = false, manca = false;
        int livello = NESSUNO, massimo = -1;
        for (const Figlio& F : figli) {
          if (F.valore == 0) manca = true;
          if (F.valore >= 3) {
            vince = true;
            livello = std::min(livello, F.quieta ? F.valore - 3 : 0);
          }
          if (F.valore == 2) patta = true;
          if (F.valore == 1 && F.quieta) massimo = std::max(massimo, F.livello == NESSUNO ? 1000 : (int)F.livello);
        }
        if (manca) {
          errore(X, num, v, "a value for every successor");
          return;
        }
        const bool scacco = Attaccanti(b, K1, 8) > 0;
        if (figli.empty()) patta = !scacco;
        if (passo == 1) {
          if (vince) {
            if (v != 1) errore(X, num, v, "1 (win)");
            X.W[num] = (uint8)livello;
          } else if (patta) {
            if (v != 2) errore(X, num, v, "2 (draw)");
          } else if (v < 3) {
            errore(X, num, v, "a loss");
          }
          return;
        }
        if (vince || patta) return;  // counted in pass 1
        const int n = massimo < 0 ? 0 : massimo + 1;
        if (v != 3 + n) {
          char atteso[32];
          std::snprintf(atteso, sizeof(atteso), "%d (loss)", 3 + n);
          errore(X, num, v, atteso);
        }
      });
    }
    if (passo == 1)
      for (uint64 n = 0; n < T->pro; n++)
        if (!visto[n] && X.V[n]) errore(X, n, X.V[n], "0 (no placement)");
  }
};

// Loads base nome (canonical short name); when it is missing, says so with the
// name as the user gave it (come), and for a colour swap which base it belongs to.
bool Carica(const char* nome, Lato& L, const char* come, bool scambio) {
  TarnoTotal_registro(nome);
  const sint32 b = TarnoTotal_scop(nome);
  if (b < 0 || !TABLE_TOTAL_BASES[b].indici) {
    char lungo[8];
    nome_lungo(nome, lungo);
    if (scambio) std::printf("File not found %s (colour swap of %s)\n", lungo, come);
    else std::printf("File not found %s\n", come);
    std::fflush(stdout);
    return false;
  }
  L.T = &TABLE_TOTAL_BASES[b];
  for (int i = 0; i < 4 && nome[i]; i++) L.pi[i] = lettera_codice(nome[i]);
  L.V.resize(L.T->pro);
  for (uint64 n = 0; n < L.T->pro; n++) L.V[n] = (uint8)tot_valu(L.T, n);
  L.W.assign(L.T->pro, NESSUNO);
  return true;
}

}  // namespace

EsitoVerifica tarno_verifica_conta(const char* nome) {
  char W[64] = {};
  std::snprintf(W, sizeof(W), "%s", nome);
  if (W[0] == 'K' || W[0] == 'k') un_windows(W);
  char N1[8] = {}, N2[8] = {};
  std::memcpy(N1, W, 5);
  int simm = 0;
  const int n = nome_canonico(N1, &simm);
  NOME_INVERSO(N1, N2);
  N2[n] = 0;
  Lato A, B;
  if (!Carica(N1, A, nome, false) || (!simm && !Carica(N2, B, nome, true))) return {0, 1};
  Lato& Y = simm ? A : B;
  Verifica V;
  V.Passo(A, Y, 1);
  if (!simm) V.Passo(B, A, 1);
  V.Passo(A, Y, 2);
  if (!simm) V.Passo(B, A, 2);
  const uint64 posizioni = A.T->pro + (simm ? 0 : B.T->pro);
  std::printf("Verify %s: %llu positions, %llu mismatches\n", A.T->string, (unsigned long long)posizioni,
              (unsigned long long)V.errori);
  std::fflush(stdout);
  return {posizioni, V.errori};
}

bool tarno_verifica(const char* nome) {
  const EsitoVerifica e = tarno_verifica_conta(nome);
  return e.posizioni > 0 && e.errori == 0;
}
