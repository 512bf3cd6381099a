#include "Tarno_lavori.h"


#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "TarnoTotalBase.h"
#include "Tarno_build.h"
#include "Tarno_calcolo.h"
#include "Tarno_disco.h"
#include "Tarno_mfa.h"
#include "Tarno_gen.h"
#include "Tarno_lettore.h"
#include "Tarno_tutte.h"
#include "Tarno_verifica.h"

namespace {

// An amount of memory as a person writes it: in the largest unit that holds it
// whole (1 KB, 500 MB, 8 GB), else in megabytes with a decimal.
std::string Misura(uint64 b) {
  char t[48];
  if (b >= (1ULL << 30) && b % (1ULL << 30) == 0)
    std::snprintf(t, sizeof(t), "%llu GB", (unsigned long long)(b >> 30));
  else if (b >= (1ULL << 20) && (b % (1ULL << 20) == 0 || b >= (100ULL << 20)))
    std::snprintf(t, sizeof(t), "%llu MB", (unsigned long long)(b >> 20));
  else if (b >= (1ULL << 20))
    std::snprintf(t, sizeof(t), "%.1f MB", (double)b / (1 << 20));
  else if (b % 1024 == 0)
    std::snprintf(t, sizeof(t), "%llu KB", (unsigned long long)(b >> 10));
  else
    std::snprintf(t, sizeof(t), "%llu bytes", (unsigned long long)b);
  return t;
}

enum Stato { ATTESA, IN_CORSO, FATTO, FALLITO };

struct Lavoro {
  std::string nome;        // canonical short name (for a check: the name as given)
  std::string mostra;      // long name of the first base of the pair
  std::vector<int> prima;  // jobs that must be finished first
  int basi = 2;            // 1 for a base that is its own colour swap
  uint64 posizioni = 0;    // of both bases
  uint64 memoria = 0;      // estimated peak bytes on one thread
  uint64 per_filo = 0;     // and for every further thread
  uint64 lettore = 0;      // and once for more than one thread
  int fili = 1;            // threads it runs on
  uint64 catena = 0;       // positions on the longest chain of jobs waiting for this one
  bool conta = false;      // one of the pairs of --all
  bool disco = false;      // built on disk
  uint64 su_disco = 0;     // estimated peak bytes of its files
  Stato stato = ATTESA;
  pid_t pid = -1;
  FILE* uscita = nullptr;  // what the child prints
  uint64 t0 = 0;
};

// Positions of both bases of the pair of canonical short name N, and whether it
// is one base.
uint64 Posizioni(const char* N, int* basi) {
  char S[8] = {};
  const int n = NOME_INVERSO(N, S);
  S[n] = 0;
  TarnoTotalBase T{};
  TarnoTotal_forma(&T, N);
  uint64 p = T.pro;
  *basi = std::strcmp(N, S) ? 2 : 1;
  if (*basi == 2) {
    TarnoTotal_forma(&T, S);
    p += T.pro;
  }
  return p;
}

Lavoro Nuovo(const char* N) {
  Lavoro J;
  J.nome = N;
  char lungo[16];
  nome_lungo(N, lungo);
  J.mostra = lungo;
  J.posizioni = Posizioni(N, &J.basi);
  return J;
}

// Estimated peak bytes of job J on `fili` threads.
uint64 Memoria(const Lavoro& J, int fili) {
  return J.memoria + (fili > 1 ? J.lettore + (uint64)(fili - 1) * J.per_filo : 0);
}

double Secondi(uint64 da) { return (double)(GetClock() - da) / 1e6; }

// Runs the jobs, at most L.lavori at a time within L.memoria, a job only when
// every job before it has finished well. In a child, fa(i) does job i and
// returns its exit status; in this process, dopo(i) is called when job i has
// ended well and may still turn it into a failure by returning false.
// With cresce, the jobs in memory may be given more threads as they run (see
// concedi_fili).
template <class Fa, class Dopo>
void Esegui(std::vector<Lavoro>& L, const Limiti& lim, const char* fatti, bool cresce, Fa fa, Dopo dopo) {
  const uint64 inizio = GetClock();
  // Longest chains first: a job delays everything waiting for it.
  std::vector<std::vector<int>> dopo_di(L.size());
  for (size_t i = 0; i < L.size(); i++)
    for (int d : L[i].prima) dopo_di[d].push_back((int)i);
  for (size_t i = L.size(); i-- > 0;) {
    uint64 m = 0;
    for (int s : dopo_di[i]) m = std::max(m, L[s].catena);
    L[i].catena = L[i].posizioni + m;
  }
  uint64 tutte = 0, finite_pos = 0;
  for (const Lavoro& J : L) tutte += J.posizioni;
  size_t finiti = 0, riusciti = 0;
  int in_corso = 0;
  uint64 occupata = 0;
  // Threads: with --threads each job has that many; else the jobs running
  // share lim.lavori threads (one core each), so that none are oversubscribed.
  int fili_in_uso = 0;
  // Without --threads a job built in memory may be given more threads while it
  // runs, when no job waits to start and cores are free: the word of job i,
  // shared with its process, holds the threads it may have.
  std::atomic<int>* concessi = nullptr;
  const size_t parole = L.size() * sizeof(std::atomic<int>);
  if (cresce && !lim.fili && L.size() > 1) {
    void* m = mmap(nullptr, parole, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
      concessi = static_cast<std::atomic<int>*>(m);
      for (size_t i = 0; i < L.size(); i++) new (&concessi[i]) std::atomic<int>(0);
    }
  }
  struct Libera {
    void* m;
    size_t n;
    ~Libera() {
      if (m) munmap(m, n);
    }
  } libera{concessi, parole};

  // A single job runs in this process, as a build of one pair always has: its
  // lines come as they are written and a signal to this process reaches it.
  if (L.size() == 1 && Memoria(L[0], lim.fili ? lim.fili : lim.lavori) <= lim.memoria) {
    std::fflush(stdout);
    bool ok = fa(0, lim.fili ? lim.fili : lim.lavori) == 0;
    std::fflush(stdout);
    if (ok) ok = dopo(0);
    L[0].stato = ok ? FATTO : FALLITO;
    return;
  }

  double cpu_tutti = 0;  // seconds of processor time of the jobs ended
  auto riga = [&](const Lavoro& J, const char* come, double cpu) {
    const double t = Secondi(inizio);
    char resto[64] = "remaining unknown";
    if (finite_pos > 0 && t > 0)
      std::snprintf(resto, sizeof(resto), "about %.0fs remaining",
                    t * (double)(tutte - finite_pos) / (double)finite_pos);
    std::fprintf(stderr, "%s %s in %.1fs (%.1fs CPU): %zu/%zu %s, %.1fs elapsed, %s\n", come, J.mostra.c_str(),
                 Secondi(J.t0), cpu, riusciti, L.size(), fatti, t, resto);
  };
  auto chiudi = [&](Lavoro& J, bool ok) {
    J.stato = ok ? FATTO : FALLITO;
    finiti++;
    riusciti += ok;
    finite_pos += J.posizioni;
  };

  while (finiti < L.size()) {
    // A job whose dependency failed is not started.
    for (bool cambiato = true; cambiato;) {
      cambiato = false;
      for (Lavoro& J : L) {
        if (J.stato != ATTESA) continue;
        for (int d : J.prima)
          if (L[d].stato == FALLITO) {
            std::printf("Not started %s: its dependency %s failed\n", Mostra(J.nome.c_str()),
                        Mostra(L[d].nome.c_str()));
            chiudi(J, false);
            cambiato = true;
            break;
          }
      }
    }
    std::vector<int> pronti;
    for (size_t i = 0; i < L.size(); i++) {
      if (L[i].stato != ATTESA) continue;
      bool ok = true;
      for (int d : L[i].prima) ok = ok && L[d].stato == FATTO;
      if (ok) pronti.push_back((int)i);
    }
    std::stable_sort(pronti.begin(), pronti.end(), [&](int a, int b) { return L[a].catena > L[b].catena; });
    for (size_t r = 0; r < pronti.size(); r++) {
      Lavoro& J = L[pronti[r]];
      const int i = pronti[r];
      if (in_corso >= lim.lavori || (!lim.fili && fili_in_uso >= lim.lavori)) break;
      // The threads left, shared among the jobs ready to start.
      J.fili = lim.fili ? lim.fili
                        : std::max(1, (lim.lavori - fili_in_uso) / (int)std::min<size_t>(pronti.size() - r,
                                                                                     (size_t)(lim.lavori - in_corso)));
      // Fewer threads when the memory of more would not fit.
      while (!lim.fili && J.fili > 1 && occupata + Memoria(J, J.fili) > lim.memoria) J.fili--;
      if (Memoria(J, J.fili) > lim.memoria) {
        std::printf("Not started %s: it needs about %s, more than the %s allowed (--max-memory)\n",
                    Mostra(J.nome.c_str()), Misura(Memoria(J, J.fili)).c_str(), Misura(lim.memoria).c_str());
        chiudi(J, false);
        continue;
      }
      if (occupata + Memoria(J, J.fili) > lim.memoria) continue;  // later, with fewer jobs running
      std::fflush(stdout);
      std::fflush(stderr);
      J.uscita = std::tmpfile();
      if (!J.uscita) {
        std::printf("Not started %s: no temporary file for its output\n", Mostra(J.nome.c_str()));
        chiudi(J, false);
        continue;
      }
      const int fili = J.fili;
      if (concessi) concessi[i].store(fili);
      J.t0 = GetClock();
      const pid_t genitore = getpid();
      const pid_t pid = fork();
      if (pid == 0) {
        // A job does not outlive the run that started it: killed with it, it
        // leaves what a killed build leaves, nothing that a later run registers.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != genitore) _exit(1);
        if (dup2(fileno(J.uscita), 1) < 0) _exit(1);
        if (concessi && !J.disco) concedi_fili(&concessi[i]);
        const int esito = fa(i, fili);
        std::fflush(stdout);
        _exit(esito);
      }
      if (pid < 0) {
        std::printf("Not started %s: cannot start a process (%s)\n", Mostra(J.nome.c_str()), std::strerror(errno));
        std::fclose(J.uscita);
        J.uscita = nullptr;
        chiudi(J, false);
        continue;
      }
      J.pid = pid;
      J.stato = IN_CORSO;
      in_corso++;
      occupata += Memoria(J, J.fili);
      fili_in_uso += J.fili;
      std::fprintf(stderr, "Started %s on %d thread%s: %d running, %.1fs elapsed\n", J.mostra.c_str(), J.fili,
                   J.fili == 1 ? "" : "s", in_corso, Secondi(inizio));
    }
    if (in_corso == 0) continue;  // what is left waits for nothing that runs: failures above settle it
    // Cores no job can take yet go to the jobs running in memory, one at a
    // time to the one with the most positions per thread, as memory allows.
    // (A ready job still waiting is one of pronti that did not start.)
    const bool pronto =
        std::any_of(pronti.begin(), pronti.end(), [&](int i) { return L[i].stato == ATTESA; });
    if (concessi && !pronto) {
      std::vector<int> dati(L.size(), 0);
      for (int liberi = lim.lavori - fili_in_uso; liberi > 0; liberi--) {
        int scelto = -1;
        for (size_t i = 0; i < L.size(); i++) {
          const Lavoro& J = L[i];
          if (J.stato != IN_CORSO || J.disco || J.fili >= lim.lavori ||
              occupata - Memoria(J, J.fili) + Memoria(J, J.fili + 1) > lim.memoria)
            continue;
          if (scelto < 0 || J.posizioni / (uint64)J.fili > L[scelto].posizioni / (uint64)L[scelto].fili)
            scelto = (int)i;
        }
        if (scelto < 0) break;
        Lavoro& J = L[scelto];
        occupata += Memoria(J, J.fili + 1) - Memoria(J, J.fili);
        J.fili++;
        fili_in_uso++;
        dati[scelto]++;
      }
      for (size_t i = 0; i < L.size(); i++) {
        if (!dati[i]) continue;
        concessi[i].store(L[i].fili, std::memory_order_release);
        std::fprintf(stderr, "Gave %s %d more thread%s: %d in all, %.1fs elapsed\n", L[i].mostra.c_str(), dati[i],
                     dati[i] == 1 ? "" : "s", L[i].fili, Secondi(inizio));
      }
    }
    int st = 0;
    struct rusage uso {};
    const pid_t p = wait4(-1, &st, 0, &uso);
    if (p < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Lavoro& J : L) {
      if (J.stato != IN_CORSO || J.pid != p) continue;
      in_corso--;
      occupata -= Memoria(J, J.fili);
      fili_in_uso -= J.fili;
      std::fflush(stdout);
      std::rewind(J.uscita);
      char buf[1 << 16];
      for (size_t n; (n = std::fread(buf, 1, sizeof(buf), J.uscita)) > 0;) std::fwrite(buf, 1, n, stdout);
      std::fclose(J.uscita);
      J.uscita = nullptr;
      bool ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
      if (WIFSIGNALED(st)) std::printf("%s ended by signal %d\n", Mostra(J.nome.c_str()), WTERMSIG(st));
      if (ok) ok = dopo(&J - &L[0]);
      std::fflush(stdout);
      chiudi(J, ok);
      const double cpu = (double)(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
                         (double)(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
      cpu_tutti += cpu;
      riga(J, ok ? "Finished" : "Failed", cpu);
    }
  }
  std::fflush(stdout);
  std::fprintf(stderr, "%zu/%zu %s in %.1fs, %.1fs CPU\n", riusciti, L.size(), fatti, Secondi(inizio), cpu_tutti);
}

bool Presente(const char* nome) { return TarnoTotal_scop(nome) != -1; }

// The same word for both bases of a pair: the first in the alphabet of the
// canonical names of a base and of its colour swap.
std::string Coppia(const char* nome) {
  char N[8], S[8] = {};
  int simm;
  NomeCanonico(nome, N, &simm);
  Scambia(N, S);
  nome_canonico(S, &simm);
  return std::min(std::string(N), std::string(S));
}

// The plan of a build: one job per pair, after the jobs of the pairs it probes.
struct Piano {
  std::vector<Lavoro> L;
  std::map<std::string, int> indice;  // Coppia() -> job
  std::set<std::string> chiesti;      // Coppia() of the pairs asked for, built even when present
  bool ricorsione = false;
  bool disco = false;   // every pair on disk (unless scegli)
  bool scegli = false;  // each pair in memory where it fits within limite, else on disk
  uint64 limite = 0;
  int fili = 0;  // threads of every pair when --threads says (0: not known yet)

  // The job building the pair of base nome, planned with what it needs; -1
  // after a message when a dependency is missing and may not be built.
  int Nodo(const char* nome) {
    char N[8];
    int simm;
    NomeCanonico(nome, N, &simm);
    const std::string chiave = Coppia(N);
    if (auto it = indice.find(chiave); it != indice.end()) return it->second;
    std::vector<int> prima;
    for (const std::string& X : dipendenze(N)) {
      char nomi[2][8] = {};
      std::snprintf(nomi[0], sizeof(nomi[0]), "%s", X.c_str());
      Scambia(X.c_str(), nomi[1]);
      for (auto& d : nomi) {
        const std::string C = Coppia(d);
        int k = -1;
        if (auto it = indice.find(C); it != indice.end()) {
          k = it->second;
        } else if (chiesti.count(C)) {
          k = Nodo(d);
        } else if (TarnoTotal_scop(d) != -1) {
          continue;
        } else if (!ricorsione) {
          std::printf("Needed dependency %s unavailable\n", Mostra(d));
          return -1;
        } else {
          std::printf("Recursing %s\n", Mostra(d));
          k = Nodo(d);
        }
        if (k < 0) return -1;
        if (std::find(prima.begin(), prima.end(), k) == prima.end()) prima.push_back(k);
      }
    }
    Lavoro J = Nuovo(N);
    J.prima = std::move(prima);
    J.per_filo = memoria_filo(N);
    J.lettore = memoria_lettore(N);
    J.memoria = memoria_costruzione(N);
    J.disco = scegli ? Memoria(J, fili) > limite : disco;
    if (J.disco) J.memoria = memoria_disco(N);
    J.su_disco = disco_costruzione(N, J.disco);
    L.push_back(std::move(J));
    indice[chiave] = (int)L.size() - 1;
    return (int)L.size() - 1;
  }
};

}  // namespace

uint64 memoria_predefinita() {
  const long pagine = sysconf(_SC_PHYS_PAGES), pagina = sysconf(_SC_PAGESIZE);
  if (pagine <= 0 || pagina <= 0) return 4ULL << 30;
  return (uint64)pagine * (uint64)pagina / 10 * 8;
}

uint64 memoria_costruzione(const char* N) {
  int basi;
  // About 1.4 bytes per position of the pair, and the block cache and tables
  // every process has.
  return Posizioni(N, &basi) * 14 / 10 + (64ULL << 20);
}

uint64 memoria_disco(const char* N) {
  // The destination slices held at once, the four request buffers, the slice
  // buffers of both bases, the slice lengths, and the tables every process has.
  TarnoTotalBase T{};
  TarnoTotal_forma(&T, N);
  const uint64 p8 = (T.PawnMult + 7) / 8;
  const uint64 fette = T.PEDONE ? RE_PEDONE_NUM : RE_NORMALE_NUM;
  return (uint64)disco_fette_destra(T.PEDONE) * (T.PawnMult + p8) + 4 * (8ULL << 20) +
         2 * (T.PawnMult + 3 * p8) + 2 * 4 * 4 * fette + (64ULL << 20);
}

uint64 disco_costruzione(const char* N, bool disco) {
  // The finished files, taken as a quarter of a byte per position; on disk the
  // work files too: a byte and three bits per position, stored raw at worst.
  int basi;
  const uint64 p = Posizioni(N, &basi);
  return p / 4 + (disco ? p + 3 * p / 8 : 0);
}

uint64 memoria_filo(const char* N) {
  // One king slice of work bytes and bits (the set-up on disk), and 3 MB for
  // the rest: a position stack for the thread and one for its twin among the
  // decrement worker's helpers (128 KB each), its decrement requests (512 KB),
  // and at the finish its share of a batch of blocks with their compressed
  // forms (1 MB on disk) and the compressor's working space (1.7 MB).
  TarnoTotalBase T{};
  TarnoTotal_forma(&T, N);
  return T.PawnMult + 3 * ((T.PawnMult + 7) / 8) + (3ULL << 20);
}

uint64 memoria_filo_verifica(const char* N) {
  // The marks of the positions of one king slice seen, and its stack and
  // mismatch records (1 MB).
  TarnoTotalBase T{};
  TarnoTotal_forma(&T, N);
  return T.PawnMult + (1ULL << 20);
}

uint64 memoria_lettore(const char* N) {
  // Threads read the bases probed through pages they keep: every value of
  // both bases of each pair probed, or up to twice the reader's limit.
  uint64 p = 0;
  for (const std::string& X : dipendenze(N)) {
    int basi;
    char C[8];
    int simm;
    NomeCanonico(X.c_str(), C, &simm);
    p += Posizioni(C, &basi);
  }
  return std::min(p, 2 * LETTORE_LIMITE);
}

namespace {

// What a plan of pairs came to.
struct Pianificato {
  Piano P;
  std::vector<int> chiesti;  // jobs of the names asked for
  bool ok = true;            // every name asked for could be planned
  int totale = 0, presenti = 0, fallite = 0;  // bases of --all: in all, present, not plannable
};

// The plan of the pairs of `nomi` and, with `tutte`, of every pair of up to that
// many men that is not present. A named pair is planned even when present
// unless `salta_presenti`. Each pair is built in the mode MEMORIA says, or with
// `scegli` in memory where its estimate on `fili` threads (one when 0) fits
// within `limite` and else on disk.
void Pianifica(Pianificato& R, const std::vector<const char*>& nomi, int tutte, bool ricorsione, bool salta_presenti,
               bool scegli, uint64 limite, int fili) {
  Piano& P = R.P;
  P.ricorsione = ricorsione;
  P.disco = !MEMORIA;
  P.scegli = scegli;
  P.limite = limite;
  P.fili = fili;
  for (const char* a : nomi) {
    char N[8] = {}, S[8] = {};
    int simm;
    NomeCanonico(a, N, &simm);
    Scambia(N, S);
    if (!salta_presenti || !Presente(N) || !Presente(S)) P.chiesti.insert(Coppia(a));
  }
  if (tutte) {
    for (const std::string& nome : tutte_le_basi(tutte)) {
      char N[8] = {}, S[8] = {};
      std::snprintf(N, sizeof(N), "%s", nome.c_str());
      NOME_INVERSO(N, S);
      S[nome.size()] = 0;
      const int basi = nome == S ? 1 : 2;
      R.totale += basi;
      if (Presente(N) && Presente(S) && !P.chiesti.count(Coppia(N))) {
        R.presenti += basi;
        continue;
      }
      const int k = P.Nodo(N);
      if (k < 0) R.fallite += basi;
      else P.L[k].conta = true;
    }
  }
  for (const char* a : nomi) {
    if (!P.chiesti.count(Coppia(a))) continue;
    const int k = P.Nodo(a);
    if (k < 0) R.ok = false;
    else R.chiesti.push_back(k);
  }
}

}  // namespace

bool piano_coppie(const std::vector<const char*>& nomi, int tutte, bool ricorsione, int fili, uint64 limite,
                  std::vector<CoppiaPiano>& out) {
  Pianificato R;
  Pianifica(R, nomi, tutte, ricorsione, true, limite != 0, limite, 0);
  out.clear();
  for (const Lavoro& J : R.P.L) {
    // Named after the base of the pair that comes first in the alphabet (KRK
    // rather than KKR), however the plan reached it.
    CoppiaPiano C;
    C.nome = Coppia(J.nome.c_str());
    char S[8] = {}, lungo[16];
    const int n = NOME_INVERSO(C.nome.c_str(), S);
    S[n] = 0;
    C.scambiato = S;
    nome_lungo(C.nome.c_str(), lungo);
    C.lungo = lungo;
    C.prima = J.prima;
    C.basi = J.basi;
    // As a run of jobs does, fewer threads where the further ones would not fit.
    C.fili = std::max(1, fili);
    while (limite && C.fili > 1 && Memoria(J, C.fili) > limite) C.fili--;
    C.memoria = Memoria(J, C.fili);
    C.disco = J.disco;
    if (limite && C.memoria > limite) {
      std::printf("%s needs about %s even on one thread, more than the %s of a job (--max-memory)\n",
                  J.mostra.c_str(), Misura(C.memoria).c_str(), Misura(limite).c_str());
      R.ok = false;
    }
    out.push_back(std::move(C));
  }
  return R.ok && R.fallite == 0;
}

bool costruisci_in_parallelo(const std::vector<const char*>& nomi, int tutte, bool ricorsione, const Limiti& lim) {
  Pianificato R;
  Pianifica(R, nomi, tutte, ricorsione, false, lim.scegli_modo, lim.memoria, lim.fili);
  Piano& P = R.P;
  const std::vector<int>& chiesti = R.chiesti;
  const int totale = R.totale, presenti = R.presenti, fallite_piano = R.fallite;
  bool ok = R.ok;
  if (lim.piano || P.scegli) {
    int in_memoria = 0;
    uint64 picco = 0, file = 0;
    for (const Lavoro& J : P.L) {
      in_memoria += !J.disco;
      picco = std::max(picco, Memoria(J, P.fili));
      file += J.posizioni / 4;
    }
    std::printf("Plan: %zu pairs, %d in memory and %zu on disk within %llu MB (--max-memory); "
                "the largest needs about %llu MB, the finished files about %llu MB in all\n",
                P.L.size(), in_memoria, P.L.size() - (size_t)in_memoria, (unsigned long long)(lim.memoria >> 20),
                (unsigned long long)(picco >> 20), (unsigned long long)(file >> 20));
    for (const Lavoro& J : P.L)
      std::printf("Plan %s: %llu positions, %s, about %llu MB of memory and %llu MB of disk\n", J.mostra.c_str(),
                  (unsigned long long)J.posizioni, J.disco ? "on disk" : "in memory",
                  (unsigned long long)(Memoria(J, P.fili) >> 20), (unsigned long long)(J.su_disco >> 20));
    if (lim.piano) {
      std::fflush(stdout);
      return ok;
    }
  }
  std::fflush(stdout);
  Esegui(
      P.L, lim, "built", true,
      [&](int i, int fili) {
        MEMORIA = P.L[i].disco ? 0 : 1;
        return TotalBasePrepare(P.L[i].nome.c_str(), false, fili) ? 0 : 1;
      },
      [&](int i) {
        // Registered here too, for the jobs still to start.
        const char* N = P.L[i].nome.c_str();
        char S[8] = {};
        const int n = NOME_INVERSO(N, S);
        S[n] = 0;
        TarnoTotal_sott(N);
        bool r = TarnoTotal_registro(N);
        if (P.L[i].basi == 2) {
          TarnoTotal_sott(S);
          r = TarnoTotal_registro(S) && r;
        }
        return r;
      });
  for (int k : chiesti) ok = ok && P.L[k].stato == FATTO;
  if (tutte) {
    int fatte = 0, fallite = fallite_piano;
    for (const Lavoro& J : P.L)
      if (J.conta) (J.stato == FATTO ? fatte : fallite) += J.basi;
    std::printf("All bases of up to %d men: %d in all, %d built, %d already present, %d failed\n", tutte, totale,
                fatte, presenti, fallite);
    ok = ok && fallite == 0;
  }
  std::fflush(stdout);
  return ok;
}

bool verifica_in_parallelo(const std::vector<const char*>& nomi, const Limiti& lim) {
  if (nomi.size() <= 1 || lim.lavori <= 1) {
    bool ok = true;
    for (const char* a : nomi) ok = tarno_verifica(a, lim.fili ? lim.fili : lim.lavori) && ok;
    return ok;
  }
  std::vector<Lavoro> L;
  for (const char* a : nomi) {
    char N[8];
    int simm;
    NomeCanonico(a, N, &simm);
    Lavoro J = Nuovo(N);
    J.nome = a;
    // The values and win levels of both bases, and pages of the bases probed;
    // every further thread its own slice marks.
    J.memoria = J.posizioni * 5 / 2 + (64ULL << 20);
    J.per_filo = memoria_filo_verifica(N);
    L.push_back(std::move(J));
  }
  Esegui(
      L, lim, "checked", false, [&](int i, int fili) { return tarno_verifica(L[i].nome.c_str(), fili) ? 0 : 1; },
      [](int) { return true; });
  bool ok = true;
  for (const Lavoro& J : L) ok = ok && J.stato == FATTO;
  return ok;
}
