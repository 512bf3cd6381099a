// Triple bases: sizes of the loaded files, agreement of the engine's probe
// with the total bases over every legal position of whole materials, and the
// speed of the probe.
//   bench_triple DIR sizes
//   bench_triple DIR agree THREADS MATERIAL...
//   bench_triple DIR speed MATERIAL...
// DIR holds TarnoTotalBase/ and TarnoTripleBase/ (as tarnogen leaves them);
// a MATERIAL is a short name with the side to move first (QRr, Rpr).
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "moves/move_gen.h"
#include "eval/TarnoTripleValue.h"
#include "tablebase/Tarno_glue.h"
#include "base/settings.h"
#include "triple_accordo.h"
#include "uci/startup.h"

namespace {

double Ora() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A position record with its own per-ply stack.
struct Record {
  std::unique_ptr<typePOS> pos{new typePOS()};
  std::unique_ptr<typeDYNAMIC[]> pila{new typeDYNAMIC[MAX_STACK]()};
  Record() { pos->DYN = pos->DYN_ROOT = pila.get(); }
  typePOS* get() { return pos.get(); }
};

bool Sonda(typePOS* P, int* v) { return TRIPLE_VALUE(P, v); }

void Carica(const std::string& dir) {
  // The library's loading lines would bury the report.
  std::fflush(stdout);
  const int salvato = dup(1), nulla = open("/dev/null", O_WRONLY);
  dup2(nulla, 1);
  InitEngineTables();
  total_iniz();
  SetTotalBaseCache(256);
  std::snprintf(SETTINGS.total_dir, sizeof SETTINGS.total_dir, "%s/TarnoTotalBase", dir.c_str());
  RegisterTarnoTotalBases();
  std::snprintf(SETTINGS.triple_dir, sizeof SETTINGS.triple_dir, "%s/TarnoTripleBase", dir.c_str());
  LoadTarnoTripleBases();
  std::fflush(stdout);
  dup2(salvato, 1);
  close(salvato);
  close(nulla);
  std::printf("%d total bases, %d triple bases loaded from %s\n", NUM_TOTAL_BASES, NUM_TRIPLE_BASES, dir.c_str());
}

int Dimensioni() {
  uint64 byte[8] = {}, posizioni[8] = {}, basi[8] = {};
  for (int r = 0; r < NUM_TRIPLE_BASES; r++) {
    const TarnoTripleBase& T = TABLE_TRIPLE_BASES[r];
    if (!T.nome[0]) continue;
    const uint64 b = T.w[2] ? 16 + 4 * (uint64)T.nb + (uint64)T.by : 2;
    const uint64 n = triple_posizioni(T.nome);
    const int uomini = (int)std::strlen(T.nome) + 2;
    std::printf("%-4s %3d men %12llu positions %10llu bytes %.5f bytes/position\n", T.nome, uomini,
                (unsigned long long)n, (unsigned long long)b, (double)b / (double)n);
    byte[uomini] += b;
    posizioni[uomini] += n;
    basi[uomini]++;
  }
  for (int u = 3; u <= 5; u++)
    if (basi[u])
      std::printf("%d men: %llu bases, %llu positions, %llu bytes, %.5f bytes/position\n", u,
                  (unsigned long long)basi[u], (unsigned long long)posizioni[u], (unsigned long long)byte[u],
                  (double)byte[u] / (double)posizioni[u]);
  return 0;
}

// Every legal position of the material: the triple values come from the
// threads, each on its own record, king pair by king pair; the total bases
// (whose cache serves one thread) are read by the main thread.
int Accordo(int fili, const std::vector<std::string>& materie) {
  int esito = 0;
  for (const std::string& m : materie) {
    const std::vector<int> pezzi = triple_pezzi(m);
    const double t0 = Ora();
    TripleConteggio c;
    std::vector<Record> record(fili);
    Record principale;
    for (int wK = 0; wK < 64; wK++) {
      std::vector<std::vector<sint8>> valori(64);
      std::vector<std::thread> th;
      for (int f = 0; f < fili; f++)
        th.emplace_back([&, f] {
          for (int bK = f; bK < 64; bK += fili)
            triple_legali(record[f].get(), pezzi, SqSet[wK], [&](typePOS* P) {
              int v;
              valori[bK].push_back(Sonda(P, &v) ? (sint8)v : (sint8)9);
            }, SqSet[bK]);
        });
      for (std::thread& t : th) t.join();
      for (int bK = 0; bK < 64; bK++) {
        size_t i = 0;
        triple_legali(principale.get(), pezzi, SqSet[wK], [&](typePOS* P) {
          c.posizioni++;
          int t;
          const sint8 v = valori[bK][i++];
          bool male = true;
          if (!TarnoTotalBaseScore(P, &t)) c.mancanti++;
          else if (v == 9) c.sconosciute++;
          else if (v != (t == 1 ? 1 : t == 2 ? 0 : -1)) c.errori++;
          else male = false;
          if (male && c.primo.empty()) c.primo = triple_fen(P);
        }, SqSet[bK]);
      }
    }
    std::printf("%-4s %11llu positions, %llu mismatches, %llu unknown, %llu without total value, %.1f s%s%s\n",
                m.c_str(), (unsigned long long)c.posizioni, (unsigned long long)c.errori,
                (unsigned long long)c.sconosciute, (unsigned long long)c.mancanti, Ora() - t0,
                c.primo.empty() ? "" : ", first: ", c.primo.c_str());
    std::fflush(stdout);
    if (c.errori || c.sconosciute || c.mancanti) esito = 1;
  }
  return esito;
}

// A placement: kings first, then the men (engine codes).
struct Posa {
  uint8 sq[6], code[6], n, wtm;
};

void Imposta(typePOS* P, const Posa& p) {
  std::memset(P->sq, 0, sizeof(P->sq));
  std::memset(P->bitboard, 0, sizeof(P->bitboard));
  P->OccupiedBW = P->OccupiedL90 = P->OccupiedL45 = P->OccupiedR45 = 0;
  for (int i = 0; i < p.n; i++) {
    const int s = p.sq[i], c = p.code[i];
    P->sq[s] = (uint8)c;
    P->bitboard[c] |= SqSet[s];
    P->bitboard[c & 8] |= SqSet[s];
    OccupancySet(P, s);
  }
  P->wKsq = p.sq[0];
  P->bKsq = p.sq[1];
  P->wtm = p.wtm;
  P->DYN = P->DYN_ROOT;
  std::memset(P->DYN, 0, sizeof(typeDYNAMIC));
  P->height = 0;
  P->StackHeight = 0;
  Mobility(P);
}

// Probes per second over random legal positions of each material, those where
// the side to move has a capture or promotion to resolve and those without.
int Velocita(const std::vector<std::string>& materie) {
  std::mt19937_64 rng(2024);
  Record r;
  typePOS* P = r.get();
  for (const std::string& m : materie) {
    const std::vector<int> pezzi = triple_pezzi(m);
    std::vector<Posa> con, senza;
    for (int prova = 0; prova < 5000000 && (con.size() < 200000 || senza.size() < 200000); prova++) {
      Posa p = {};
      p.n = (uint8)(2 + pezzi.size());
      p.code[0] = wEnumK;
      p.code[1] = bEnumK;
      uint64 occ = 0;
      bool ok = true;
      for (int i = 0; i < p.n && ok; i++) {
        int c = i < 2 ? p.code[i] : pezzi[i - 2];
        int s = (int)(rng() % 64);
        if ((c & 7) == wEnumP) s = 8 + s % 48;
        if ((c & 7) == wEnumBL && (DARK & SqSet[s])) c++;
        ok = !(occ & SqSet[s]);
        occ |= SqSet[s];
        p.sq[i] = (uint8)s;
        p.code[i] = (uint8)c;
      }
      if (!ok || (AttK[p.sq[0]] & SqSet[p.sq[1]])) continue;
      p.wtm = (uint8)(rng() & 1);
      Imposta(P, p);
      if (p.wtm ? P->DYN->bKcheck : P->DYN->wKcheck) continue;
      typeMoveList list[MAX_LIST];
      const bool catture = CaptureMoves(P, list, ~0ULL) != list;
      std::vector<Posa>& dove = catture ? con : senza;
      if (dove.size() < 200000) dove.push_back(p);
    }
    for (const auto* lista : {&senza, &con}) {
      if (lista->empty()) continue;
      int v, noti = 0;
      double base = Ora();
      for (const Posa& p : *lista) Imposta(P, p);
      base = Ora() - base;
      double t = Ora();
      for (const Posa& p : *lista) {
        Imposta(P, p);
        noti += Sonda(P, &v);
      }
      t = Ora() - t;
      const double netto = t - base > 1e-9 ? t - base : 1e-9;
      std::printf("%-4s %-16s %6zu positions: %.0f probes/s (%.0f with the set-up and attack maps), %d answered\n",
                  m.c_str(), lista == &con ? "with captures" : "without captures", lista->size(),
                  (double)lista->size() / netto, (double)lista->size() / t, noti);
    }
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: bench_triple DIR sizes | DIR agree THREADS MATERIAL... | DIR speed MATERIAL...\n");
    return 2;
  }
  Carica(argv[1]);
  const std::string modo = argv[2];
  if (modo == "sizes") return Dimensioni();
  if (modo == "agree" && argc > 4) return Accordo(std::max(1, std::atoi(argv[3])), {argv + 4, argv + argc});
  if (modo == "speed" && argc > 3) return Velocita({argv + 3, argv + argc});
  std::fprintf(stderr, "bench_triple: unknown mode %s\n", argv[2]);
  return 2;
}
