// Independent check of finished bases. Positions are rebuilt from their
// placements, every legal move is generated with attack sets of the checker's
// own and played on a copy of the position, and the stored value is compared
// with what the successors' values demand:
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
//
// The first pass checks every position and records the win levels; the second
// revisits only the positions the first found lost in shape, to check their
// distance against the win levels of both bases. Each pass runs over king
// slices on several threads; the values are read through one shared reader.
#include "Tarno_verifica.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Tarno_fili.h"
#include "Tarno_gen.h"
#include "Tarno_iniz.h"
#include "Tarno_lettore.h"
#include "TarnoTotalBase.h"

namespace {

const int DIR_N[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
// The first four go up the square numbers, the last four down; odd ones are diagonal.
const int DIR_K[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

inline int Casa(int f, int r) { return (f < 0 || f > 7 || r < 0 || r > 7) ? -1 : r * 8 + f; }
inline uint64 Bit(int s) { return 1ULL << s; }

// Attack sets built from the step lists above, for the checker alone.
struct Geometria {
  uint64 CAVALLO[64] = {}, RE[64] = {};
  uint64 PEDONE[2][64] = {};  // squares a pawn of White (0) or Black (1) on s attacks
  uint64 RAGGIO[8][64] = {};  // squares from s in direction d, s left out
  uint64 TRA[64][64] = {};    // squares strictly between two squares of a line
  uint8 LINEA[64][64] = {};   // 1 same rank or file, 2 same diagonal, else 0
  Geometria() {
    for (int s = 0; s < 64; s++) {
      const int f = s & 7, r = s >> 3;
      for (auto& d : DIR_N)
        if (Casa(f + d[0], r + d[1]) >= 0) CAVALLO[s] |= Bit(Casa(f + d[0], r + d[1]));
      for (int k = 0; k < 8; k++) {
        if (Casa(f + DIR_K[k][0], r + DIR_K[k][1]) >= 0) RE[s] |= Bit(Casa(f + DIR_K[k][0], r + DIR_K[k][1]));
        uint64 tra = 0;
        for (int g = f + DIR_K[k][0], h = r + DIR_K[k][1]; Casa(g, h) >= 0; g += DIR_K[k][0], h += DIR_K[k][1]) {
          const int t = Casa(g, h);
          RAGGIO[k][s] |= Bit(t);
          LINEA[s][t] = (k & 1) ? 2 : 1;
          TRA[s][t] = tra;
          tra |= Bit(t);
        }
      }
      for (int df : {-1, 1}) {
        if (Casa(f + df, r + 1) >= 0) PEDONE[0][s] |= Bit(Casa(f + df, r + 1));
        if (Casa(f + df, r - 1) >= 0) PEDONE[1][s] |= Bit(Casa(f + df, r - 1));
      }
    }
  }
};

const Geometria& G() {
  static const Geometria g;
  return g;
}

// A position with White to move: up to four men besides the kings (code 0 for
// an empty slot, or a man taken off the board).
struct Tavola {
  uint8 cod[4], sq[4];
  int wK, bK;
  uint64 occ;
};

// Number of men of Black (Neri) or White attacking square k, stopping at `basta`.
template <bool Neri> int Attaccanti(const Tavola& t, int k, int basta = 4) {
  const Geometria& g = G();
  int n = (int)(g.RE[Neri ? t.bK : t.wK] >> k & 1);
  for (int i = 0; i < 4 && n < basta; i++) {
    const uint8 c = t.cod[i];
    if (!c || (c >= 8) != Neri) continue;
    const int s = t.sq[i];
    const bool libero = !(g.TRA[s][k] & t.occ);
    switch (c & 7) {
      case tbP: n += (int)(g.PEDONE[Neri][s] >> k & 1); break;
      case tbN: n += (int)(g.CAVALLO[s] >> k & 1); break;
      case tbB: n += g.LINEA[s][k] == 2 && libero; break;
      case tbR: n += g.LINEA[s][k] == 1 && libero; break;
      case tbQ: n += g.LINEA[s][k] && libero; break;
    }
  }
  return n;
}

// The position after a move from da to a (promo: the new man's code, or 0).
Tavola Applica(const Tavola& t, int da, int a, uint8 promo) {
  Tavola u = t;
  for (int j = 0; j < 4; j++)
    if (u.cod[j] && u.sq[j] == a) u.cod[j] = 0;
  if (u.wK == da) u.wK = a;
  else if (u.bK == da) u.bK = a;
  else
    for (int j = 0; j < 4; j++)
      if (u.cod[j] && u.sq[j] == da) {
        u.sq[j] = (uint8)a;
        if (promo) u.cod[j] = promo;
      }
  u.occ = (u.occ & ~Bit(da)) | Bit(a);
  return u;
}

// Base number and position number of t with the side to move given.
bool Indice(const Tavola& t, int wtm, int* base, uint64* num) {
  type_PiSq Q = {};
  int n = 0;
  for (int i = 0; i < 4; i++) {
    if (!t.cod[i]) continue;
    Q.pi[n] = t.cod[i];
    Q.sq[n] = t.sq[i];
    if ((t.cod[i] & 7) == tbP) Q.pedone = 1;
    n++;
  }
  Q.wK = (uint8)t.wK;
  Q.bK = (uint8)t.bK;
  Q.wtm = (uint8)wtm;
  uint64 ind;
  int rf;
  if (!tot_ind_ott(&Q, base, &ind, nullptr, &rf)) return false;
  *num = (uint64)rf * TABLE_TOTAL_BASES[*base].PawnMult + ind;
  return true;
}

constexpr uint8 NESSUNO = 255;  // win level not known
constexpr uint8 PERSA = 254;    // in the win levels: a loss to be measured in the second pass

struct Lato {
  TarnoTotalBase* T = nullptr;
  int b = -1;
  uint8 pi[4] = {};
  std::vector<const uint8*> pagine;  // the stored values, one page per block
  std::vector<uint8> W;              // win levels, and PERSA for losses
  uint8 V(uint64 num) const { return pagine[num / BLOCCO_POSIZIONI][num % BLOCCO_POSIZIONI]; }
};

struct Errore {
  int passo, lato;
  uint64 num;
  int v;
  std::string atteso;
  bool operator<(const Errore& o) const {
    return passo != o.passo ? passo < o.passo : lato != o.lato ? lato < o.lato : num < o.num;
  }
};

constexpr size_t MOSTRATI = 10;

// Mismatches found by one thread: their number and the first few by position.
struct Registro {
  uint64 errori = 0;
  std::vector<Errore> primi;
  void errore(int passo, int lato, uint64 num, int v, std::string atteso) {
    errori++;
    primi.push_back({passo, lato, num, v, std::move(atteso)});
    if (primi.size() > 4 * MOSTRATI) {
      std::sort(primi.begin(), primi.end());
      primi.resize(MOSTRATI);
    }
  }
};

// What the successors of one position say.
struct Figli {
  bool vince = false, patta = false, manca = false;
  int mosse = 0;
  int livello = NESSUNO;  // smallest win level over the winning moves
  int massimo = -1;       // largest win level of the opponent over quiet moves
};

struct Verifica {
  LettoreValori& L;

  // Value for the side to move in t of a position outside the pair; 0 if none.
  int Fuori(const Tavola& t, int wtm) {
    int base;
    uint64 num;
    return Indice(t, wtm, &base, &num) ? L.valore(base, num) : 0;
  }

  // Worst value for White (to move after the capture) of Black's legal
  // en-passant replies to the pawn that has just reached a by a double step; 0
  // if none, 255 for a reply without a value.
  int RispostaEP(const Tavola& t, int a) {
    int peggiore = 0;
    for (int df : {-1, 1}) {
      const int c = Casa((a & 7) + df, a >> 3);
      if (c < 0) continue;
      int j = 0;
      while (j < 4 && !(t.cod[j] == tbp && t.sq[j] == c)) j++;
      if (j == 4) continue;
      const Tavola u = Applica(t, c, a - 8, 0);
      Tavola w = u;
      w.occ &= ~Bit(a);
      for (int i = 0; i < 4; i++)
        if (w.cod[i] == tbP && w.sq[i] == a) w.cod[i] = 0;
      if (Attaccanti<false>(w, w.bK, 1)) continue;
      const int v = Fuori(w, 1);
      peggiore = std::max(peggiore, v ? v : 255);
    }
    return peggiore;
  }

  // Every legal move of White in t. The first pass reads every successor; the
  // second only the quiet ones, for their win levels.
  template <bool Primo> Figli Esamina(const Tavola& t, const Lato& Y) {
    const Geometria& g = G();
    Figli F;
    uint64 bianchi = Bit(t.wK);
    for (int i = 0; i < 4; i++)
      if (t.cod[i] && t.cod[i] < 8) bianchi |= Bit(t.sq[i]);
    const uint64 ammesse = ~bianchi & ~Bit(t.bK);
    auto prova = [&](int da, int a, uint8 promo) {
      const Tavola u = Applica(t, da, a, promo);
      if (Attaccanti<true>(u, u.wK, 1)) return;
      F.mosse++;
      int valore = 0, livello = 0;
      bool quieta = false;
      if (promo || (t.occ >> a & 1)) {
        if (!Primo) return;
        valore = Fuori(u, 0);
      } else {
        int base;
        uint64 num;
        if (Indice(u, 0, &base, &num) && base == Y.b) {
          valore = Y.V(num);
          // Win levels are complete only after the first pass.
          livello = Primo ? 0 : Y.W[num];
          quieta = true;
          if (a - da == 16 && da != t.wK) {
            bool pedone = false;
            for (int i = 0; i < 4; i++) pedone |= t.cod[i] == tbP && t.sq[i] == da;
            const int e = pedone ? RispostaEP(u, a) : 0;
            if (e >= 3) {
              valore = 1;
              quieta = false;
            } else if (e == 2 && valore >= 3) {
              valore = 2;
            }
          }
        }
      }
      if (valore == 0) F.manca = true;
      if (valore >= 3) {
        F.vince = true;
        F.livello = std::min(F.livello, quieta ? valore - 3 : 0);
      }
      if (valore == 2) F.patta = true;
      if (valore == 1 && quieta) F.massimo = std::max(F.massimo, livello == NESSUNO ? 1000 : livello);
    };
    auto verso = [&](int da, uint64 bersagli) {
      for (bersagli &= ammesse; bersagli; BitClear(bersagli)) prova(da, BSF(bersagli), 0);
    };
    verso(t.wK, g.RE[t.wK]);
    for (int i = 0; i < 4; i++) {
      const uint8 c = t.cod[i];
      if (!c || c >= 8) continue;
      const int s = t.sq[i];
      switch (c) {
        case tbP: {
          auto avanza = [&](int a) {
            if (s >> 3 == 6)
              for (uint8 q : {tbQ, tbR, tbB, tbN}) prova(s, a, q);
            else
              prova(s, a, 0);
          };
          if (!(t.occ >> (s + 8) & 1)) {
            avanza(s + 8);
            if (s >> 3 == 1 && !(t.occ >> (s + 16) & 1)) prova(s, s + 16, 0);
          }
          for (uint64 b = g.PEDONE[0][s] & t.occ & ammesse & ~bianchi; b; BitClear(b)) avanza(BSF(b));
          break;
        }
        case tbN: verso(s, g.CAVALLO[s]); break;
        default:
          for (int k = 0; k < 8; k++) {
            if ((c == tbB && !(k & 1)) || (c == tbR && (k & 1))) continue;
            uint64 r = g.RAGGIO[k][s];
            const uint64 ostacoli = r & t.occ;
            if (ostacoli) r ^= g.RAGGIO[k][k < 4 ? BSF(ostacoli) : BSR(ostacoli)];
            verso(s, r);
          }
      }
    }
    return F;
  }

  // One king slice of base X (lato: 0 or 1), whose quiet successors lie in Y.
  template <bool Primo> void Fetta(Lato& X, const Lato& Y, int lato, uint64 rf, Registro& R, std::vector<uint8>& visto) {
    TarnoTotalBase* T = X.T;
    const bool pedone = T->PEDONE;
    const uint16 kk = pedone ? inverso_pedone_re[rf] : inverso_normale_re[rf];
    const int K1 = kk >> 6, K2 = kk & 63;
    if (Primo) visto.assign(T->PawnMult, 0);
    const int passo = Primo ? 1 : 2;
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
      if (!Primo && X.W[num] != PERSA) return;
      const int v = X.V(num);
      if (Primo) visto[ind] = 1;
      Tavola t;
      t.wK = K1;
      t.bK = K2;
      t.occ = Bit(K1) | Bit(K2);
      int uomini = 2;
      for (int i = 0; i < 4; i++) {
        t.cod[i] = X.pi[i];
        t.sq[i] = sq[i];
        if (X.pi[i]) t.occ |= Bit(sq[i]), uomini++;
      }
      if (Primo) {
        const bool possibile = POPCNT(t.occ) == uomini && !Attaccanti<false>(t, K2, 1) && Attaccanti<true>(t, K1) < 3;
        if (!possibile) {
          if (v != 0) R.errore(passo, lato, num, v, "0 (no position)");
          return;
        }
      }
      const Figli F = Esamina<Primo>(t, Y);
      if (!Primo) {
        const int n = F.massimo < 0 ? 0 : F.massimo + 1;
        if (v != 3 + n) R.errore(passo, lato, num, v, std::to_string(3 + n) + " (loss)");
        return;
      }
      if (F.manca) {
        R.errore(passo, lato, num, v, "a value for every successor");
        return;
      }
      bool patta = F.patta;
      if (F.mosse == 0) patta = !Attaccanti<true>(t, K1, 1);
      if (F.vince) {
        if (v != 1) R.errore(passo, lato, num, v, "1 (win)");
        X.W[num] = (uint8)F.livello;
      } else if (patta) {
        if (v != 2) R.errore(passo, lato, num, v, "2 (draw)");
      } else if (v < 3) {
        R.errore(passo, lato, num, v, "a loss");
      } else {
        X.W[num] = PERSA;
      }
    });
    if (Primo)
      for (uint64 i = 0; i < T->PawnMult; i++)
        if (!visto[i] && X.V(rf * T->PawnMult + i)) {
          const uint64 num = rf * T->PawnMult + i;
          R.errore(passo, lato, num, X.V(num), "0 (no placement)");
        }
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
  L.b = b;
  for (int i = 0; i < 4 && nome[i]; i++) L.pi[i] = lettera_codice(nome[i]);
  return true;
}

}  // namespace

EsitoVerifica tarno_verifica_conta(const char* nome, int fili) {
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
  G();
  LettoreValori L;
  Lato* lati[2] = {&A, simm ? &A : &B};
  const int quanti = simm ? 1 : 2;
  for (int l = 0; l < quanti; l++) {
    lati[l]->pagine = L.carica_tutto(lati[l]->b, fili);
    if (lati[l]->pagine.empty()) return {0, 1};
    lati[l]->W.assign(lati[l]->T->pro, NESSUNO);
  }
  // Work items: the king slices of the first base, then those of the second.
  const uint64 fette = A.T->PEDONE ? RE_PEDONE_NUM : RE_NORMALE_NUM;
  std::vector<Registro> registri(std::max(fili, 1));
  std::vector<std::vector<uint8>> visti(registri.size());
  Verifica V{L};
  // The pages of the bases probed go between rounds of slices once they pass
  // the reader's limit; those of the bases checked stay.
  const uint64 fissi = L.byte_tenuti(), limite = limite_lettore();
  const std::vector<int> tieni = {A.b, lati[1]->b};
  const uint64 giro = 4 * (uint64)std::max(fili, 1);
  for (int passo = 1; passo <= 2; passo++)
    for (uint64 da = 0; da < fette * quanti; da += giro) {
      if (L.byte_tenuti() > fissi + limite) L.svuota(tieni);
      in_parallelo(fili, std::min(giro, fette * quanti - da), [&](uint64 k, int filo) {
        const uint64 i = da + k;
        const int l = (int)(i / fette);
        Lato& X = *lati[l];
        const Lato& Y = *lati[1 - l];
        if (passo == 1) V.Fetta<true>(X, Y, l, i % fette, registri[filo], visti[filo]);
        else V.Fetta<false>(X, Y, l, i % fette, registri[filo], visti[filo]);
      });
    }
  uint64 errori = 0;
  std::vector<Errore> primi;
  for (Registro& R : registri) {
    errori += R.errori;
    primi.insert(primi.end(), R.primi.begin(), R.primi.end());
  }
  std::sort(primi.begin(), primi.end());
  for (size_t k = 0; k < primi.size() && k < MOSTRATI; k++) {
    const Errore& e = primi[k];
    std::printf("Mismatch %s #%llu: value %d, expected %s\n", lati[e.lato]->T->string, (unsigned long long)e.num, e.v,
                e.atteso.c_str());
  }
  const uint64 posizioni = A.T->pro + (simm ? 0 : B.T->pro);
  std::printf("Verify %s: %llu positions, %llu mismatches\n", A.T->string, (unsigned long long)posizioni,
              (unsigned long long)errori);
  std::fflush(stdout);
  return {posizioni, errori};
}

bool tarno_verifica(const char* nome, int fili) {
  const EsitoVerifica e = tarno_verifica_conta(nome, fili);
  return e.posizioni > 0 && e.errori == 0;
}
