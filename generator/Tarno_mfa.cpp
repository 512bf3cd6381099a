// Retrograde analysis: every position of a pair of bases gets a work byte (a
// counter of moves not yet refuted, or a final state) and three bits (won and
// not yet propagated, won and propagated, lost and not yet propagated). In
// memory all of them are held at once; on disk (Tarno_disco) one king slice at
// a time, the passes below reading and writing the slices they visit.
#include "Tarno_mfa.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "Tarno_calcolo.h"
#include "Tarno_disco.h"
#include "Tarno_gen.h"
#include "Tarno_lavoro.h"

uint8 MEMORIA = 0;
sint32 NUMERO_DI_ITERAZIONE = 0;
// From this iteration on, a lost position gets only the marker LAVORO_SUPP in its work byte, and
// its iteration goes to the SUPP file.
sint32 ITERAZIONE_SUPP = 115;

namespace {

// Open-addressing table of the SUPP records of one part. An entry holds the position in its low 32
// bits, the slice in the next 16 and the iteration in the top 16; zero marks a free slot.
uint64* RICERCA = nullptr;
uint64 EMASK = 0;

inline uint64 NumFette(const TarnoTotalBase* T) { return T->PEDONE ? RE_PEDONE_NUM : RE_NORMALE_NUM; }
inline uint8* Byte(uint8* A, const TarnoTotalBase* T, uint64 fetta, uint64 n) {
  return A + fetta * T->PawnMult8 + (n >> 3);
}
inline void Metti(uint8* A, const TarnoTotalBase* T, uint64 f, uint64 n) { *Byte(A, T, f, n) |= (uint8)(1 << (n & 7)); }
// The bit of position n in the bits of one slice.
inline void Segna(uint8* riga, uint64 n) { riga[n >> 3] |= (uint8)(1 << (n & 7)); }
inline bool Bit(const uint8* riga, uint64 n) { return (riga[n >> 3] >> (n & 7)) & 1; }

double Secondi(uint64 t0) { return (double)(GetClock() - t0) / 1e6; }

// Eight bytes, low word first, each word least significant byte first, as LeggiRecord expects. A
// position record holds the number within the slice, then the slice.
void ScriviRecord(TarnoTotalBase* T, uint32 basso, uint32 alto) {
  uint8 b[8];
  for (int i = 0; i < 4; i++) b[i] = (uint8)(basso >> (8 * i)), b[4 + i] = (uint8)(alto >> (8 * i));
  if (std::fwrite(b, 1, 8, T->Fsupp) != 8) {
    char nome[1100];
    std::snprintf(nome, sizeof(nome), "%sSUPP.%s", T->DIR_NOME, T->string);
    lavoro_fatale("Cannot write %s: %s\n", nome, std::strerror(errno));
  }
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

// The state of a position and of its diagonal twin (all ones when none) in the
// slice being set up.
struct Stato {
  uint8* byte_fetta;
  uint64 a, b;
  void byte(uint8 v) const {
    byte_fetta[a] = v;
    if (b != ~0ULL) byte_fetta[b] = v;
  }
  void bit(uint8* riga) const {
    Segna(riga, a);
    if (b != ~0ULL) Segna(riga, b);
  }
};

// True when the men of T, taken in T's own slot order, are numbered in that
// order: the registry entry of its codes is T with the identity permutation.
// Placements enumerated in that order in a slice whose king pair needs no
// symmetry then get the numbers 0, 1, 2, ... in turn (the same-type groups are
// numbered as the enumeration visits them).
bool OrdineProprio(const TarnoTotalBase* T) {
  const uint8* p = T->p;
  const sint32 v = TotalBaseTable[p[0]][p[1]][p[2]][p[3]];
  return v != -1 && (v & 0xffff) == (sint32)(T - TABLE_TOTAL_BASES) && ((uint32)v >> 16) == 0xe4;
}

// Sets up king slice rf of T: its work bytes s and bits m (won), v (decided
// by the bits alone) and p (lost), every byte written here. P is the thread's
// work position, L its reader of the bases probed. pi are the codes the
// placements are enumerated in; with contare they are T's own (OrdineProprio)
// and the position numbers are counted instead of computed.
void PopolaFetta(typePOS* P, LettoreValori* L, const uint8 pi[4], bool contare, TarnoTotalBase* T, uint64 rf,
                 uint8* sb, uint8* mb, uint8* vb, uint8* pb) {
  static const uint32 PROMOZIONI[4] = {FlagPromQ, FlagPromR, FlagPromB, FlagPromN};
  const bool pedone = T->PEDONE;
  const uint16 kk = pedone ? inverso_pedone_re[rf] : inverso_normale_re[rf];
  const int K1 = kk >> 6, K2 = kk & 63;
  std::memset(mb, 0, T->PawnMult8);
  std::memset(vb, 0, T->PawnMult8);
  std::memset(pb, 0, T->PawnMult8);
  std::memset(sb, LAVORO_VUOTO, T->PawnMult);
  // The king pairs of the slices are canonical (no symmetry applies to them);
  // only with both kings on the diagonal has a placement a twin, which the
  // full computation finds.
  const bool diagonale = !pedone && FILE_OF(K1) == RANK_OF(K1) && FILE_OF(K2) == RANK_OF(K2);
  uint64 prossimo = 0;
  uint8 sq[4] = {};
  static const uint8 NESSUNO[4] = {};
  pos_imposta(P, NESSUNO, sq, K1, K2, 1);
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
    uint64 ind, Double = ~0ULL;
    if (!contare || diagonale) {
      int r;
      if (!ott_indice(&Q, &ind, &Double, &r)) return;
      if (contare && ind != prossimo) lavoro_fatale("MALATO (numero) %s %lld\n", T->string, (long long)rf);
    } else {
      ind = prossimo;
    }
    prossimo++;
    if (Double != ~0ULL && Double < ind) return;  // the twin sets both
    const Stato S{sb, ind, Double == ind ? ~0ULL : Double};
    auto impossibile = [&]() {
      S.byte(LAVORO_IMPOSS);
      S.bit(vb);
    };
    if (sovrapposti) return impossibile();
    // The men stand on the board while the position is looked at.
    struct Uomini {
      typePOS* P;
      const uint8* pi;
      const uint8* sq;
      Uomini(typePOS* p, const uint8* a, const uint8* b) : P(p), pi(a), sq(b) { pos_uomini(P, pi, sq, true); }
      ~Uomini() { pos_uomini(P, pi, sq, false); }
    } sopra(P, pi, sq);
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
        if (!Attacca<BLACK>(P, P->wKsq)) v = sonda_valore(P, L);
        UndoWhite(P, mm);
        if (v < 0) continue;
        cattura = true;
        if (v >= 3) return S.bit(mb);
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
      if (P->DYN->ep && ep_risposta(P, t, L) >= 3) conto--;
      UndoWhite(P, m);
    }
    const bool scacco = P->DYN->wKcheck != 0;
    if (!cattura && quiete == 0 && !scacco) return S.byte(LAVORO_STALLO);
    if (conto > RIMA_MAX) lavoro_fatale("MASSIMO RIMA\n");
    if (conto > 0) return S.byte((uint8)conto);
    S.byte(LAVORO_PERSO);
    S.bit(pb);
  });
  if (contare && prossimo != T->PawnMult) lavoro_fatale("MALATO (numero) %s %lld\n", T->string, (long long)rf);
}

}  // namespace

[[noreturn]] void fallito(const char* fmt, const char* a) { lavoro_fatale(fmt, a); }

void popolare(const uint8 pi[4], TarnoTotalBase* T, Calcolo& C) {
  const uint64 t0 = GetClock();
  T->PawnMult8 = (T->PawnMult + 7) / 8;
  const uint64 fette = NumFette(T), bits = fette * T->PawnMult8;
  const bool disco = !T->MEMORIA;
  if (disco) {
    disco_crea(T);
  } else {
    T->data = (uint8*)std::malloc(T->pro);
    T->MAR = (uint8*)std::calloc(bits, 1);
    T->VIT = (uint8*)std::calloc(bits, 1);
    T->PER = (uint8*)std::calloc(bits, 1);
    if (!T->data || !T->MAR || !T->VIT || !T->PER) fallito("Not enough memory to build %s\n", T->string);
  }
  const bool contare = OrdineProprio(T);
  if (contare) pi = T->p;
  if (!disco) {
    // Every slice is its own: the threads take whole slices, a few rounds of
    // them at a time so that the pages probed can go between rounds.
    for (uint64 da = 0, giro; da < fette; da += giro) {
      C.cresci();
      giro = std::min(4 * (uint64)C.fili(), fette - da);
      C.per_parti(giro, [&](uint64 i, FiloGen& f) {
        const uint64 rf = da + i;
        PopolaFetta(f.P, f.lettore, pi, contare, T, rf, T->data + rf * T->PawnMult, T->MAR + rf * T->PawnMult8,
                    T->VIT + rf * T->PawnMult8, T->PER + rf * T->PawnMult8);
      });
    }
  } else {
    // One slice per thread into the thread's buffers, written in slice order.
    for (int i = 0; i < C.fili(); i++) {
      FiloGen& f = C.filo(i);
      f.sbuf.resize(T->PawnMult);
      for (auto* v : {&f.mbuf, &f.vbuf, &f.pbuf}) v->resize(T->PawnMult8);
    }
    for (uint64 da = 0; da < fette; da += (uint64)C.fili()) {
      const uint64 n = std::min<uint64>((uint64)C.fili(), fette - da);
      // Slice da + i goes into the buffers of record i, whichever thread sets it up.
      C.per_parti(n, [&](uint64 i, FiloGen& f) {
        FiloGen& b = C.filo((int)i);
        PopolaFetta(f.P, f.lettore, pi, contare, T, da + i, b.sbuf.data(), b.mbuf.data(), b.vbuf.data(), b.pbuf.data());
      });
      for (uint64 i = 0; i < n; i++) {
        FiloGen& b = C.filo((int)i);
        disco_popolare_fetta(T, da + i, b.sbuf.data(), b.vbuf.data(), b.pbuf.data(), b.mbuf.data());
      }
    }
    for (int i = 0; i < C.fili(); i++) {
      FiloGen& f = C.filo(i);
      for (auto* v : {&f.sbuf, &f.mbuf, &f.vbuf, &f.pbuf}) std::vector<uint8>().swap(*v);
    }
  }
  std::printf("INIZ %s [%.2fs]\n", T->string, Secondi(t0));
  std::fflush(stdout);
}

void indice_DES(uint64 slice, uint64 number, TarnoTotalBase*, TarnoTotalBase* des, FiloGen*) {
  if (des->MEMORIA)
    Metti(des->MAR, des, slice, number);
  else
    indice_DES_disco(slice, number, des);
}

void indice_sini(uint64 slice, uint64 number, TarnoTotalBase*, TarnoTotalBase* des, FiloGen*) {
  if (!des->MEMORIA) return indice_sini_disco(slice, number);
  decrementa(&des->data[slice * des->PawnMult + number], des->PER + slice * des->PawnMult8, slice, number, des);
}

namespace {

// The same with several threads: bits set and counters decremented atomically,
// requests for the disk collected by the thread and handed over in batches.
void IndiceDesFili(uint64 slice, uint64 number, TarnoTotalBase*, TarnoTotalBase* des, FiloGen*) {
  if (!des->MEMORIA) return indice_DES_disco_fili(slice, number, des);
  std::atomic_ref<uint8>(*Byte(des->MAR, des, slice, number)).fetch_or((uint8)(1 << (number & 7)),
                                                                       std::memory_order_relaxed);
}

constexpr size_t RICHIESTE_FILO = 1 << 16;

void ConsegnaRichieste(FiloGen& f) {
  if (f.richieste.empty()) return;
  std::lock_guard<std::mutex> lk(*f.consegna_mx);
  for (uint64 r : f.richieste) indice_sini_disco(r >> 32, r & 0xffffffffULL);
  f.richieste.clear();
}

void IndiceSiniFili(uint64 slice, uint64 number, TarnoTotalBase*, TarnoTotalBase* des, FiloGen* f) {
  if (!des->MEMORIA) {
    f->richieste.push_back(slice << 32 | number);
    if (f->richieste.size() >= RICHIESTE_FILO) ConsegnaRichieste(*f);
    return;
  }
  decrementa_fili(&des->data[slice * des->PawnMult + number], des->PER + slice * des->PawnMult8, slice, number,
                  des, *f->supp_mx);
}

}  // namespace

// Records that one more move of the position loses. A counter of 3 goes to 2, then 1, and the
// third refutation makes it a loss at NUMERO_DI_ITERAZIONE, with its PER bit set for the next
// fareRIMA.
void decrementa(uint8* v, uint8* per, uint64 slice, uint64 number, TarnoTotalBase* des) {
  // Zero or an already lost state here means more refutations than counted moves, so the run is
  // ended.
  if (*v >= LAVORO_PERSO || *v == 0) lavoro_fatale("MALATO z:%d %lld/%lld\n", *v, (long long)slice, (long long)number);
  // Codes from LAVORO_IMPOSS up to LAVORO_PERSO are not counters, and a refutation leaves them
  // alone.
  if (*v >= LAVORO_IMPOSS) return;
  if (*v >= 2) {
    (*v)--;
    return;
  }
  if (NUMERO_DI_ITERAZIONE > MASSIMO_N)
    lavoro_fatale("MASSIMO ITERAZIONE %d: a loss in %d moves does not fit the value byte of %s\n",
                  NUMERO_DI_ITERAZIONE, NUMERO_DI_ITERAZIONE, des->string);
  Segna(per, number);
  if (NUMERO_DI_ITERAZIONE >= ITERAZIONE_SUPP) {
    *v = LAVORO_SUPP;
    ScriviRecord(des, (uint32)number, (uint32)slice);
    des->supp++;
  } else {
    *v = (uint8)(LAVORO_PERSO + NUMERO_DI_ITERAZIONE);
  }
}

void decrementa_fili(uint8* v, uint8* per, uint64 slice, uint64 number, TarnoTotalBase* des, std::mutex& supp) {
  std::atomic_ref<uint8> a(*v);
  uint8 x = a.load(std::memory_order_relaxed);
  for (;;) {
    if (x >= LAVORO_PERSO || x == 0) lavoro_fatale("MALATO z:%d %lld/%lld\n", x, (long long)slice, (long long)number);
    if (x >= LAVORO_IMPOSS) return;
    if (x >= 2) {
      if (a.compare_exchange_weak(x, (uint8)(x - 1), std::memory_order_relaxed)) return;
      continue;
    }
    // The last move left: this thread turns it into a loss of this iteration.
    if (NUMERO_DI_ITERAZIONE > MASSIMO_N)
      lavoro_fatale("MASSIMO ITERAZIONE %d: a loss in %d moves does not fit the value byte of %s\n",
                    NUMERO_DI_ITERAZIONE, NUMERO_DI_ITERAZIONE, des->string);
    const bool tardi = NUMERO_DI_ITERAZIONE >= ITERAZIONE_SUPP;
    if (!a.compare_exchange_weak(x, tardi ? (uint8)LAVORO_SUPP : (uint8)(LAVORO_PERSO + NUMERO_DI_ITERAZIONE),
                                 std::memory_order_relaxed))
      continue;
    std::atomic_ref<uint8>(per[number >> 3]).fetch_or((uint8)(1 << (number & 7)), std::memory_order_relaxed);
    if (tardi) {
      std::lock_guard<std::mutex> lk(supp);
      ScriviRecord(des, (uint32)number, (uint32)slice);
      des->supp++;
    }
    return;
  }
}

namespace {

// Bitmap bytes of one part of a slice: the unit the threads take.
constexpr uint64 PARTE8 = 2048;

// Visits the positions of bytes [j0, j1) of one slice's bits riga whose bit is
// set, clearing each byte first; f gives 1 for a position it counts. Answers
// whether any bit was set.
template <class Fn> bool ScorriParte(uint8* riga, uint64 j0, uint64 j1, uint64& conto, Fn&& f) {
  bool visto = false;
  for (uint64 j = j0; j < j1; j++) {
    uint8 b = riga[j];
    if (!b) continue;
    visto = true;
    riga[j] = 0;
    for (; b; b &= (uint8)(b - 1)) conto += f(j * 8 + (uint64)__builtin_ctz(b));
  }
  return visto;
}

// One part of a pass: the positions of bytes [j0, j1) of slice fetta of Tot1
// whose bit in bits is set (the bits cleared) and, with vit, whose bit there is
// clear (it is set: the position is propagated now). Each of them but the
// second of two twins is counted and has its predecessors in Tot2 handed to
// indice, a double step back refused when an en-passant reply gives the mover
// ep_rifiuto or more. Answers whether any bit was set.
bool VisitaParte(TarnoTotalBase* Tot1, TarnoTotalBase* Tot2, uint64 fetta, uint64 j0, uint64 j1, FiloGen& f,
                 uint8* bits, uint8* vit, int ep_rifiuto, tipoINDICE indice) {
  tipo_fPOS F;
  F.filo = &f;
  return ScorriParte(bits, j0, j1, f.conto, [&](uint64 n) -> uint64 {
    if (vit) {
      if (Bit(vit, n)) return 0;
      Segna(vit, n);
    }
    FORZA_POS(Tot1, fetta * Tot1->PawnMult + n, &F);
    if (F.Double != ~0ULL && F.Double > F.ind) return 0;
    genera_predecessori(&F, Tot1, Tot2, F.Double == F.ind, ep_rifiuto, indice);
    return 1;
  });
}

const sint16* Ordine(const TarnoTotalBase* T) { return T->PEDONE ? RIMAP_PEDONE : RIMAP_NORMALE; }
// Indexed by the step k of the visiting order, not by slice number.
const sint16* FineDes(const TarnoTotalBase* T, uint64 k) {
  return T->PEDONE ? FINE_DES_PEDONE[k] : FINE_DES_NORMALE[k];
}

// Runs visita(slice, j0, j1, thread) over every part of the slices of T (in
// memory all at once; on disk the caller's one slice, from the part list).
// Answers whether any part saw a set bit.
template <class Fn> bool PerParti(Calcolo& C, const TarnoTotalBase* T, uint64 fetta_sola, bool tutte, Fn&& visita) {
  const uint64 parti = (T->PawnMult8 + PARTE8 - 1) / PARTE8;
  const uint64 fette = tutte ? NumFette(T) : 1;
  std::atomic<bool> visto{false};
  C.per_parti(fette * parti, [&](uint64 i, FiloGen& f) {
    const uint64 fetta = tutte ? i / parti : fetta_sola, p = i % parti;
    const uint64 j0 = p * PARTE8, j1 = std::min(T->PawnMult8, j0 + PARTE8);
    if (visita(fetta, j0, j1, f)) visto.store(true, std::memory_order_relaxed);
  });
  return visto.load();
}

}  // namespace

uint64 fareRIMA(TarnoTotalBase* Tot1, TarnoTotalBase* Tot2, Calcolo& C) {
  const uint64 t0 = GetClock();
  const bool disco = !Tot1->MEMORIA;
  if (!disco) C.cresci();  // threads granted since the last pass join here
  const tipoINDICE indice = C.fili() > 1 ? IndiceDesFili : indice_DES;
  // Losses of Tot1 not yet propagated, a part of a slice at a time: the part's
  // bits are cleared and its positions' predecessors marked won in Tot2.
  auto visita = [&](uint64 fetta, uint64 j0, uint64 j1, FiloGen& f, uint8* per) {
    return VisitaParte(Tot1, Tot2, fetta, j0, j1, f, per, nullptr, 2, indice);
  };
  if (!disco) {
    PerParti(C, Tot1, 0, true, [&](uint64 fetta, uint64 j0, uint64 j1, FiloGen& f) {
      return visita(fetta, j0, j1, f, Tot1->PER + fetta * Tot1->PawnMult8);
    });
  } else {
    rima_inizio(Tot2);
    const uint64 fette = NumFette(Tot1);
    for (uint64 k = 0; k < fette; k++) {
      const uint64 fetta = (uint64)Ordine(Tot1)[k];
      uint8* per = Tot1->pbuf;
      disco_leggi_bits(Tot1, PERD, fetta, per);
      const bool visto = disco_pieno(Tot1, PERD, fetta) &&
                         PerParti(C, Tot1, fetta, false, [&](uint64 s, uint64 j0, uint64 j1, FiloGen& f) {
                           return visita(s, j0, j1, f, per);
                         });
      if (visto) disco_scrivi_bits(Tot1, PERD, fetta, per);
      rima_dopo_fetta(Tot2, FineDes(Tot1, k));
    }
    rima_fine(Tot2);
  }
  const uint64 conto = C.raccogli_conti();
  std::printf("NON RIMA %lld [%.2fs]\n", (long long)conto, Secondi(t0));
  std::fflush(stdout);
  return conto;
}

uint64 fareMARCO(TarnoTotalBase* Tot1, int iter, TarnoTotalBase* Tot2, Calcolo& C) {
  const uint64 t0 = GetClock();
  const bool disco = !Tot1->MEMORIA;
  NUMERO_DI_ITERAZIONE = iter + 1;
  std::printf("Mossa %d\n", iter);
  if (NUMERO_DI_ITERAZIONE == ITERAZIONE_SUPP) {
    char nome[1100];
    NomeSupp(nome, sizeof(nome), Tot2, -1);
    Tot2->Fsupp = std::fopen(nome, "w+b");
    if (!Tot2->Fsupp) lavoro_fatale("Cannot create %s: %s\n", nome, std::strerror(errno));
    Tot2->supp = 0;
  }
  if (NUMERO_DI_ITERAZIONE >= ITERAZIONE_SUPP && Tot2->Fsupp)
    ScriviRecord(Tot2, 0xFFFFFFFFu, 0xFFFF0000u + (uint32)NUMERO_DI_ITERAZIONE);
  if (!disco) C.cresci();
  const bool fili = C.fili() > 1;
  const tipoINDICE indice = fili ? IndiceSiniFili : indice_sini;
  // Wins of Tot1 not yet propagated, a part of a slice at a time: each becomes
  // propagated and decrements the counters of its predecessors in Tot2.
  auto visita = [&](uint64 fetta, uint64 j0, uint64 j1, FiloGen& f, uint8* mar, uint8* vit) {
    return VisitaParte(Tot1, Tot2, fetta, j0, j1, f, mar, vit, 3, indice);
  };
  if (!disco) {
    PerParti(C, Tot1, 0, true, [&](uint64 fetta, uint64 j0, uint64 j1, FiloGen& f) {
      return visita(fetta, j0, j1, f, Tot1->MAR + fetta * Tot1->PawnMult8, Tot1->VIT + fetta * Tot1->PawnMult8);
    });
  } else {
    marco_inizio(Tot1, Tot2);
    const uint64 fette = NumFette(Tot1);
    for (uint64 k = 0; k < fette; k++) {
      const uint64 fetta = (uint64)Ordine(Tot1)[k];
      uint8* mar = Tot1->mbuf;
      uint8* vit = Tot1->vbuf;
      const bool carica = disco_pieno(Tot1, MARC, fetta);
      if (carica) {
        disco_leggi_bits(Tot1, MARC, fetta, mar);
        disco_leggi_bits(Tot1, VITT, fetta, vit);
      }
      const bool visto = carica && PerParti(C, Tot1, fetta, false, [&](uint64 s, uint64 j0, uint64 j1, FiloGen& f) {
                           return visita(s, j0, j1, f, mar, vit);
                         });
      if (fili)
        for (int i = 0; i < C.fili(); i++) ConsegnaRichieste(C.filo(i));
      marco_consegna();
      if (visto) {
        disco_scrivi_bits(Tot1, MARC, fetta, mar);
        disco_scrivi_bits(Tot1, VITT, fetta, vit);
      }
      marco_dopo_fetta(FineDes(Tot1, k));
    }
  }
  const uint64 conto = C.raccogli_conti();
  std::printf("MARCO %lld [%.2fs]\n", (long long)conto, Secondi(t0));
  std::fflush(stdout);
  if (disco) marco_fine();
  return conto;
}

// ---- SUPP file ----

void supp_42_iniz(TarnoTotalBase* T, uint64* supp_conto) {
  // A part covers 11 consecutive slices, or 43 with pawns, so 42 parts reach 462 or 1806 slices.
  // Without pawns slice 25 falls in part 2.
  const uint64 L = T->PEDONE ? 43 : 11;
  FILE* parti[42];
  char nome[1100];
  for (int p = 0; p < 42; p++) {
    NomeSupp(nome, sizeof(nome), T, p);
    parti[p] = std::fopen(nome, "wb");
    if (!parti[p]) lavoro_fatale("Cannot create %s: %s\n", nome, std::strerror(errno));
    supp_conto[p] = 0;
  }
  // rewind reports no error, so buffered records that cannot be written have to be caught here.
  if (std::fflush(T->Fsupp) != 0) {
    NomeSupp(nome, sizeof(nome), T, -1);
    lavoro_fatale("Cannot write %s: %s\n", nome, std::strerror(errno));
  }
  std::rewind(T->Fsupp);
  uint32 basso, alto;
  auto scrivi = [&](int p) {
    uint8 b[8];
    for (int i = 0; i < 4; i++) b[i] = (uint8)(basso >> (8 * i)), b[4 + i] = (uint8)(alto >> (8 * i));
    if (std::fwrite(b, 1, 8, parti[p]) != 8) {
      NomeSupp(nome, sizeof(nome), T, p);
      lavoro_fatale("Cannot write %s: %s\n", nome, std::strerror(errno));
    }
  };
  while (LeggiRecord(T->Fsupp, &basso, &alto)) {
    if (alto >= (1u << 25)) {
      // Markers are copied to every part, so that each can be decoded alone, and are left out of
      // supp_conto.
      for (int p = 0; p < 42; p++) scrivi(p);
    } else {
      const int p = (int)(alto / L);
      if (p >= 42) fallito("MALATO (supp) %s\n", T->string);
      scrivi(p);
      supp_conto[p]++;
    }
  }
  // Closing flushes the last buffered records, so its result matters as much as that of fwrite.
  for (int p = 0; p < 42; p++)
    if (std::fclose(parti[p]) != 0) {
      NomeSupp(nome, sizeof(nome), T, p);
      lavoro_fatale("Cannot write %s: %s\n", nome, std::strerror(errno));
    }
  std::fclose(T->Fsupp);
  T->Fsupp = nullptr;
  NomeSupp(nome, sizeof(nome), T, -1);
  std::remove(nome);
}

// Rebuilds the table from one part file; pro is the number of position records in it, markers
// excluded.
void iniz_supp(FILE* F, uint64 pro) {
  // The size is the first power of two above one and a half times the records: 100 records give
  // 165, hence 256 slots. Free slots always remain, which ends the probing.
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
    // Slice 7 at iteration 120 gives the high word 120 * 65536 + 7.
    RICERCA[slot] = w | (uint64)(alto + iter * 65536u) << 32;
  }
}

// Value byte of position w of slice b, or 0 when the loaded part has no record of it. Iteration
// 115 comes back as 118.
int supp_valore(uint64 b, uint64 w) {
  if (!RICERCA) return 0;
  // Must stay the same formula as in iniz_supp, or stored entries are not found.
  uint64 slot = (b * 123456789ULL + w * (b + 98764321ULL)) & EMASK;
  for (uint64 giri = 0; RICERCA[slot] && giri <= EMASK; giri++, slot = (slot + 1) & EMASK) {
    const uint64 e = RICERCA[slot];
    const uint32 alto = (uint32)(e >> 32);
    if ((e & 0xffffffffULL) == w && (alto & 0xffff) == b) return (int)(alto >> 16) + 3;
  }
  return 0;
}

// ---- Finishing ----

ParteSupp::ParteSupp(TarnoTotalBase* T) : T_(T), L_(T->PEDONE ? 43 : 11), supp_(T->Fsupp != nullptr) {
  // The split closes T->Fsupp and sets it to null, so supp_ has to be taken before.
  if (supp_) supp_42_iniz(T, conto_);
}

// Loads a part when its first slice comes up and deletes the file, so slices must be passed in
// rising order with none left out.
void ParteSupp::fetta(uint64 j) {
  if (!supp_ || j % L_ != 0) return;
  char nome[1100];
  NomeSupp(nome, sizeof(nome), T_, (int)(j / L_));
  FILE* F = std::fopen(nome, "rb");
  if (!F) fallito("Cannot read %s\n", nome);
  iniz_supp(F, conto_[j / L_]);
  std::fclose(F);
  std::remove(nome);
}

ParteSupp::~ParteSupp() { fine(); }

void ParteSupp::fine() {
  // Lets the owner release the table early; the destructor's call then does nothing.
  if (finito_) return;
  finito_ = true;
  // Parts left over when the base has fewer slices than 42 parts cover.
  if (supp_)
    for (uint64 p = (NumFette(T_) + L_ - 1) / L_; p < 42; p++) {
      char nome[1100];
      NomeSupp(nome, sizeof(nome), T_, (int)p);
      std::remove(nome);
    }
  std::free(RICERCA);
  RICERCA = nullptr;
}

// Turns work bytes into value bytes in place: 0 for impossible or unused, 1 for won, 2 for drawn,
// higher for lost. For a slice with LAVORO_SUPP bytes the part holding slice j must be loaded
// first.
void converti_fetta(const TarnoTotalBase* T, uint64 j, uint8* riga, const uint8* vit) {
  for (uint64 n = 0; n < T->PawnMult; n++) {
    const uint8 v = riga[n];
    uint8 u;
    if (v == LAVORO_IMPOSS) {
      u = 0;
    } else if (Bit(vit, n)) {
      u = 1;
    } else if (v == LAVORO_SUPP) {
      const int s = supp_valore(j, n);
      if (!s) lavoro_fatale("MALATO (supp)\n");
      u = (uint8)s;
    } else if (v >= LAVORO_VUOTO) {
      u = (uint8)(v - LAVORO_VUOTO);
    } else {
      // A counter that never ran out, on a position not won, means some move holds the draw.
      u = 2;
    }
    riga[n] = u;
  }
}

// Releases the working storage of either mode, including files, and leaves the pointers null.
void rilascia_lavoro(TarnoTotalBase* T) {
  if (!T->MEMORIA) {
    for (int k = 0; k < 4; k++) disco_togli(T, k);
    disco_libera(T);
  }
  for (uint8** a : {&T->data, &T->MAR, &T->VIT, &T->PER}) {
    std::free(*a);
    *a = nullptr;
  }
  if (T->Fsupp) std::fclose(T->Fsupp);
  T->Fsupp = nullptr;
}

bool fine_ttb_memoria(TarnoTotalBase* T, Calcolo& C) {
  const uint64 fette = NumFette(T);
  if (!T->Fsupp) {
    // Without late losses every slice converts on its own.
    C.per_parti(fette, [&](uint64 j, FiloGen&) {
      converti_fetta(T, j, T->data + j * T->PawnMult, T->VIT + j * T->PawnMult8);
    });
  } else {
    ParteSupp supp(T);
    for (uint64 j = 0; j < fette; j++) {
      supp.fetta(j);
      converti_fetta(T, j, T->data + j * T->PawnMult, T->VIT + j * T->PawnMult8);
    }
    supp.fine();
  }
  std::free(T->MAR);
  std::free(T->VIT);
  std::free(T->PER);
  T->MAR = T->VIT = T->PER = nullptr;
  const bool scritto = scrivi_base(T, T->data, &C);
  std::free(T->data);
  T->data = nullptr;
  return scritto;
}
