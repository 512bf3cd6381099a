// Retrograde analysis in memory: every position of a pair of bases gets a work
// byte (a counter of moves not yet refuted, or a final state) and three bits
// (won and not yet propagated, won and propagated, lost and not yet propagated).
#include "Tarno_mfa.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Tarno_gen.h"

uint8 MEMORIA = 0;
sint32 NUMERO_DI_ITERAZIONE = 0;
sint32 ITERAZIONE_SUPP = 115;

namespace {

uint64* RICERCA = nullptr;
uint64 EMASK = 0;

inline uint64 NumFette(const TarnoTotalBase* T) { return T->PEDONE ? RE_PEDONE_NUM : RE_NORMALE_NUM; }
inline uint8* Byte(uint8* A, const TarnoTotalBase* T, uint64 fetta, uint64 n) {
  return A + fetta * T->PawnMult8 + (n >> 3);
}
inline void Metti(uint8* A, const TarnoTotalBase* T, uint64 f, uint64 n) { *Byte(A, T, f, n) |= (uint8)(1 << (n & 7)); }
inline void Togli(uint8* A, const TarnoTotalBase* T, uint64 f, uint64 n) { *Byte(A, T, f, n) &= (uint8)~(1 << (n & 7)); }
inline bool Vale(uint8* A, const TarnoTotalBase* T, uint64 f, uint64 n) { return (*Byte(A, T, f, n) >> (n & 7)) & 1; }

double Secondi(uint64 t0) { return (double)(GetClock() - t0) / 1e6; }

void ScriviRecord(TarnoTotalBase* T, uint32 basso, uint32 alto) {
  uint8 b[8];
  for (int i = 0; i < 4; i++) b[i] = (uint8)(basso >> (8 * i)), b[4 + i] = (uint8)(alto >> (8 * i));
  if (std::fwrite(b, 1, 8, T->Fsupp) != 8) fallito("Cannot write the SUPP file of %s\n", T->string);
}

bool LeggiRecord(FILE* F, uint32* basso, uint32* alto) {
  uint8 b[8];
  if (std::fread(b, 1, 8, F) != 8) return false;
  *basso = *alto = 0;
  for (int i = 3; i >= 0; i--) *basso = *basso << 8 | b[i], *alto = *alto << 8 | b[4 + i];
  return true;
}

void NomeSupp(char* out, size_t n, const TarnoTotalBase* T, int parte) {
  if (parte < 0)
    std::snprintf(out, n, "%sSUPP.%s", T->DIR_NOME, T->string);
  else
    std::snprintf(out, n, "%sSUPP%d.%s", T->DIR_NOME, parte, T->string);
}

// The state of a position and of its diagonal twin (all ones when none).
struct Stato {
  TarnoTotalBase* T;
  uint64 fetta, a, b;
  void byte(uint8 v) const {
    T->data[fetta * T->PawnMult + a] = v;
    if (b != ~0ULL) T->data[fetta * T->PawnMult + b] = v;
  }
  void bit(uint8* A) const {
    Metti(A, T, fetta, a);
    if (b != ~0ULL) Metti(A, T, fetta, b);
  }
};

}  // namespace

[[noreturn]] void fallito(const char* fmt, const char* a) {
  std::printf(fmt, a);
  std::fflush(stdout);
  std::exit(1);
}

void popolare(typePOS* P, const uint8 pi[4], TarnoTotalBase* T) {
  const uint64 t0 = GetClock();
  T->PawnMult8 = (T->PawnMult + 7) / 8;
  const uint64 fette = NumFette(T), bits = fette * T->PawnMult8;
  T->data = (uint8*)std::malloc(T->pro);
  T->MAR = (uint8*)std::calloc(bits, 1);
  T->VIT = (uint8*)std::calloc(bits, 1);
  T->PER = (uint8*)std::calloc(bits, 1);
  if (!T->data || !T->MAR || !T->VIT || !T->PER) fallito("Not enough memory to build %s\n", T->string);
  std::memset(T->data, LAVORO_VUOTO, T->pro);
  const bool pedone = T->PEDONE;
  static const uint32 PROMOZIONI[4] = {FlagPromQ, FlagPromR, FlagPromB, FlagPromN};

  for (uint64 rf = 0; rf < fette; rf++) {
    const uint16 kk = pedone ? inverso_pedone_re[rf] : inverso_normale_re[rf];
    const int K1 = kk >> 6, K2 = kk & 63;
    uint8 sq[4] = {};
    enumera_posizioni(pi, sq, 0, [&]() {
      type_PiSq Q;
      uint64 occ = SqSet[K1] | SqSet[K2];
      bool sovrapposti = false;
      for (int i = 0; i < 4; i++) {
        Q.pi[i] = pi[i];
        Q.sq[i] = sq[i];
        if (!pi[i]) continue;
        sovrapposti |= (occ & SqSet[sq[i]]) != 0;
        occ |= SqSet[sq[i]];
      }
      Q.wK = (uint8)K1;
      Q.bK = (uint8)K2;
      Q.wtm = 1;
      Q.pedone = pedone;
      uint64 ind, Double;
      int r;
      if (!ott_indice(&Q, &ind, &Double, &r)) return;
      if (Double != ~0ULL && Double < ind) return;  // the twin sets both
      const Stato S{T, rf, ind, Double == ind ? ~0ULL : Double};
      auto impossibile = [&]() {
        S.byte(LAVORO_IMPOSS);
        S.bit(T->VIT);
      };
      if (sovrapposti) return impossibile();
      pos_imposta(P, pi, sq, K1, K2, 1);
      if (Attacca<WHITE>(P, K2)) return impossibile();

      uint32 lista[256];
      uint32* fine = WhiteCaptures(P, lista, ~0ULL);
      bool cattura = false;
      uint32 patte = 0;
      for (uint32* m = lista; m < fine; m++) {
        const int quante = IsPromotion(*m) ? 4 : 1;
        for (int k = 0; k < quante; k++) {
          const uint32 mm = IsPromotion(*m) ? (*m & ~(uint32)FlagMask) | PROMOZIONI[k] : *m;
          MakeWhite(P, mm);
          int v = -1;
          if (!Attacca<BLACK>(P, P->wKsq)) v = sonda_valore(P);
          UndoWhite(P, mm);
          if (v < 0) continue;
          cattura = true;
          if (v >= 3) return S.bit(T->MAR);
          if (v == 2) patte++;
        }
      }
      uint64 ep;
      const uint32 quiete = CountWhite(P, &ep);
      if (ep == ~0ULL) return impossibile();
      uint32 conto = quiete + patte;
      for (uint64 b = ep; b; BitClear(b)) {
        const int t = BSF(b);
        const uint32 m = MakeMoveWord(t - 16, t);
        MakeWhite(P, m);
        if (P->DYN->ep && ep_risposta(P, t) >= 3) conto--;
        UndoWhite(P, m);
      }
      const bool scacco = P->DYN->wKcheck != 0;
      if (!cattura && quiete == 0 && !scacco) return S.byte(LAVORO_STALLO);
      if (conto > RIMA_MAX) {
        std::printf("MASSIMO RIMA\n");
        std::fflush(stdout);
        std::exit(1);
      }
      if (conto > 0) return S.byte((uint8)conto);
      S.byte(LAVORO_PERSO);
      S.bit(T->PER);
    });
  }
  std::printf("INIZ %s [%.2fs]\n", T->string, Secondi(t0));
  std::fflush(stdout);
}

void indice_DES(uint64 slice, uint64 number, TarnoTotalBase*, TarnoTotalBase* des) { Metti(des->MAR, des, slice, number); }

void indice_sini(uint64 slice, uint64 number, TarnoTotalBase*, TarnoTotalBase* des) {
  uint8* v = &des->data[slice * des->PawnMult + number];
  if (*v >= LAVORO_PERSO || *v == 0) {
    std::printf("MALATO z:%d %lld/%lld\n", *v, (long long)slice, (long long)number);
    std::fflush(stdout);
    std::exit(1);
  }
  if (*v >= LAVORO_IMPOSS) return;
  if (*v >= 2) {
    (*v)--;
    return;
  }
  if (NUMERO_DI_ITERAZIONE > MASSIMO_N) {
    std::printf("MASSIMO ITERAZIONE %d: a loss in %d moves does not fit the value byte of %s\n",
                NUMERO_DI_ITERAZIONE, NUMERO_DI_ITERAZIONE, des->string);
    std::fflush(stdout);
    std::exit(1);
  }
  Metti(des->PER, des, slice, number);
  if (NUMERO_DI_ITERAZIONE >= ITERAZIONE_SUPP) {
    *v = LAVORO_SUPP;
    ScriviRecord(des, (uint32)number, (uint32)slice);
    des->supp++;
  } else {
    *v = (uint8)(LAVORO_PERSO + NUMERO_DI_ITERAZIONE);
  }
}

namespace {

// Visits the positions of Tot1 whose bit is set in A, slice by slice in the
// processing order, clearing the bit first.
template <class Fn> uint64 Scorri(TarnoTotalBase* T, uint8* A, Fn&& f) {
  const sint16* ordine = T->PEDONE ? RIMAP_PEDONE : RIMAP_NORMALE;
  const uint64 fette = NumFette(T);
  uint64 conto = 0;
  for (uint64 k = 0; k < fette; k++) {
    const uint64 fetta = (uint64)ordine[k];
    uint8* riga = A + fetta * T->PawnMult8;
    for (uint64 j = 0; j < T->PawnMult8; j++) {
      uint8 b = riga[j];
      if (!b) continue;
      riga[j] = 0;
      for (; b; b &= (uint8)(b - 1)) conto += f(fetta, j * 8 + (uint64)__builtin_ctz(b));
    }
  }
  return conto;
}

}  // namespace

uint64 fareRIMA(TarnoTotalBase* Tot1, TarnoTotalBase* Tot2) {
  const uint64 t0 = GetClock();
  tipo_fPOS F;
  const uint64 conto = Scorri(Tot1, Tot1->PER, [&](uint64 fetta, uint64 n) -> uint64 {
    FORZA_POS(Tot1, fetta * Tot1->PawnMult + n, &F);
    if (F.Double != ~0ULL && F.Double > F.ind) return 0;
    genera_predecessori(&F, Tot1, Tot2, F.Double == F.ind, 2, indice_DES);
    return 1;
  });
  std::printf("NON RIMA %lld [%.2fs]\n", (long long)conto, Secondi(t0));
  std::fflush(stdout);
  return conto;
}

uint64 fareMARCO(TarnoTotalBase* Tot1, int iter, TarnoTotalBase* Tot2) {
  const uint64 t0 = GetClock();
  NUMERO_DI_ITERAZIONE = iter + 1;
  std::printf("Mossa %d\n", iter);
  if (NUMERO_DI_ITERAZIONE == ITERAZIONE_SUPP) {
    char nome[1100];
    NomeSupp(nome, sizeof(nome), Tot2, -1);
    Tot2->Fsupp = std::fopen(nome, "w+b");
    if (!Tot2->Fsupp) fallito("Cannot create %s\n", nome);
    Tot2->supp = 0;
  }
  if (NUMERO_DI_ITERAZIONE >= ITERAZIONE_SUPP && Tot2->Fsupp)
    ScriviRecord(Tot2, 0xFFFFFFFFu, 0xFFFF0000u + (uint32)NUMERO_DI_ITERAZIONE);
  tipo_fPOS F;
  const uint64 conto = Scorri(Tot1, Tot1->MAR, [&](uint64 fetta, uint64 n) -> uint64 {
    if (Vale(Tot1->VIT, Tot1, fetta, n)) return 0;
    Metti(Tot1->VIT, Tot1, fetta, n);
    FORZA_POS(Tot1, fetta * Tot1->PawnMult + n, &F);
    if (F.Double != ~0ULL && F.Double > F.ind) return 0;
    genera_predecessori(&F, Tot1, Tot2, F.Double == F.ind, 3, indice_sini);
    return 1;
  });
  std::printf("MARCO %lld [%.2fs]\n", (long long)conto, Secondi(t0));
  std::fflush(stdout);
  return conto;
}

// ---- SUPP file ----

void supp_42_iniz(TarnoTotalBase* T, uint64* supp_conto) {
  const uint64 L = T->PEDONE ? 43 : 11;
  FILE* parti[42];
  char nome[1100];
  for (int p = 0; p < 42; p++) {
    NomeSupp(nome, sizeof(nome), T, p);
    parti[p] = std::fopen(nome, "wb");
    if (!parti[p]) fallito("Cannot create %s\n", nome);
    supp_conto[p] = 0;
  }
  std::fflush(T->Fsupp);
  std::rewind(T->Fsupp);
  uint32 basso, alto;
  auto scrivi = [&](int p) {
    uint8 b[8];
    for (int i = 0; i < 4; i++) b[i] = (uint8)(basso >> (8 * i)), b[4 + i] = (uint8)(alto >> (8 * i));
    if (std::fwrite(b, 1, 8, parti[p]) != 8) fallito("Cannot write the SUPP parts of %s\n", T->string);
  };
  while (LeggiRecord(T->Fsupp, &basso, &alto)) {
    if (alto >= (1u << 25)) {
      for (int p = 0; p < 42; p++) scrivi(p);
    } else {
      const int p = (int)(alto / L);
      if (p >= 42) fallito("MALATO (supp) %s\n", T->string);
      scrivi(p);
      supp_conto[p]++;
    }
  }
  for (int p = 0; p < 42; p++)
    if (std::fclose(parti[p]) != 0) fallito("Cannot write the SUPP parts of %s\n", T->string);
  std::fclose(T->Fsupp);
  T->Fsupp = nullptr;
  NomeSupp(nome, sizeof(nome), T, -1);
  std::remove(nome);
}

void iniz_supp(FILE* F, uint64 pro) {
  uint64 n = 1;
  while (n <= (3 * pro + 30) / 2) n <<= 1;
  std::free(RICERCA);
  RICERCA = (uint64*)std::calloc(n, 8);
  if (!RICERCA) fallito("Not enough memory for the SUPP table%s\n", "");
  EMASK = n - 1;
  uint32 basso, alto, iter = 0;
  while (LeggiRecord(F, &basso, &alto)) {
    if (alto >= (1u << 25)) {
      iter = alto & 0xffff;
      continue;
    }
    const uint64 b = alto, w = basso;
    uint64 slot = (b * 123456789ULL + w * (b + 98764321ULL)) & EMASK;
    while (RICERCA[slot]) slot = (slot + 1) & EMASK;
    RICERCA[slot] = w | (uint64)(alto + iter * 65536u) << 32;
  }
}

int supp_valore(uint64 b, uint64 w) {
  if (!RICERCA) return 0;
  uint64 slot = (b * 123456789ULL + w * (b + 98764321ULL)) & EMASK;
  for (uint64 giri = 0; RICERCA[slot] && giri <= EMASK; giri++, slot = (slot + 1) & EMASK) {
    const uint64 e = RICERCA[slot];
    const uint32 alto = (uint32)(e >> 32);
    if ((e & 0xffffffffULL) == w && (alto & 0xffff) == b) return (int)(alto >> 16) + 3;
  }
  return 0;
}

// ---- Finishing ----

bool fine_ttb_memoria(TarnoTotalBase* T) {
  const uint64 L = T->PEDONE ? 43 : 11;
  const bool supp = T->Fsupp != nullptr;
  uint64 conto[42] = {};
  if (supp) supp_42_iniz(T, conto);
  const uint64 fette = NumFette(T);
  for (uint64 j = 0; j < fette; j++) {
    if (supp && j % L == 0) {
      char nome[1100];
      NomeSupp(nome, sizeof(nome), T, (int)(j / L));
      FILE* F = std::fopen(nome, "rb");
      if (!F) fallito("Cannot read %s\n", nome);
      iniz_supp(F, conto[j / L]);
      std::fclose(F);
      std::remove(nome);
    }
    uint8* riga = T->data + j * T->PawnMult;
    for (uint64 n = 0; n < T->PawnMult; n++) {
      const uint8 v = riga[n];
      uint8 u;
      if (v == LAVORO_IMPOSS) {
        u = 0;
      } else if (Vale(T->VIT, T, j, n)) {
        u = 1;
      } else if (v == LAVORO_SUPP) {
        const int s = supp_valore(j, n);
        if (!s) {
          std::printf("MALATO (supp)\n");
          std::fflush(stdout);
          std::exit(1);
        }
        u = (uint8)s;
      } else if (v >= LAVORO_VUOTO) {
        u = (uint8)(v - LAVORO_VUOTO);
      } else {
        u = 2;
      }
      riga[n] = u;
    }
  }
  // Parts left over when the base has fewer slices than 42 parts cover.
  if (supp)
    for (uint64 p = (fette + L - 1) / L; p < 42; p++) {
      char nome[1100];
      NomeSupp(nome, sizeof(nome), T, (int)p);
      std::remove(nome);
    }
  std::free(RICERCA);
  RICERCA = nullptr;
  std::free(T->MAR);
  std::free(T->VIT);
  std::free(T->PER);
  T->MAR = T->VIT = T->PER = nullptr;
  const bool scritto = scrivi_base(T, T->data);
  std::free(T->data);
  T->data = nullptr;
  return scritto;
}
