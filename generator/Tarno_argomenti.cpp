// The tarnogen command line. Every option is one row of OPZIONI: its word, the
// value it takes, its line of --help and what it sets; the parser and the help
// text both read the table, so a new option is one new row.
#include "Tarno_argomenti.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TarnoTotalBase.h"
#include "TarnoTripleBase.h"
#include "TarnoTripleBuild.h"
#include "Tarno_build.h"
#include "Tarno_fili.h"
#include "Tarno_lavori.h"
#include "Tarno_mfa.h"
#include "Tarno_slurm.h"
#include "Tarno_sonda.h"
#include "Tarno_tutte.h"
#include "Tarno_verifica.h"
#include "version.h"

namespace {

// leggi_argomenti tests this before it stores a name, so the 1024th name is still taken and the
// 1025th is refused.
constexpr int MAX_NOMI = 1024;
// Fifteen characters and the terminator fill the 16-byte buffers that names are copied into, here
// in FormaFile and in triple_disposto.
constexpr int MAX_NOME = 15;

struct Opzione {
  const char* nome;    // the whole word, compared exactly
  const char* valore;  // the value word that follows it (as shown in --help), or null
  const char* aiuto;   // its line of --help
  // Applies the option with its value (null when it takes none); false after a
  // one-line message when the value is not acceptable.
  bool (*applica)(Richiesta& R, const char* v);
};

// Field and value are template arguments, so each flag row of OPZIONI gets a plain function of its
// own that fits the applica pointer. The value word is ignored.
template <bool Richiesta::*CAMPO, bool VALORE>
bool Metti(Richiesta& R, const char*) {
  R.*CAMPO = VALORE;
  return true;
}

// The number of men is the index into LOAD_DIR itself, so --noload5 clears LOAD_DIR[5].
template <int UOMINI>
bool NonCaricare(Richiesta& R, const char*) {
  R.LOAD_DIR[UOMINI] = false;
  return true;
}

// An option that --probe reads itself.
bool Nessuna(Richiesta&, const char*) { return true; }

bool Tutte(Richiesta& R, const char* v) {
  // The length test comes first, so "10" or an empty word is refused before the digit is looked
  // at.
  if (std::strlen(v) != 1 || v[0] < '3' || v[0] > '6') {
    std::printf("--all takes a number of men from 3 to 6, not \"%s\"\n", v);
    return false;
  }
  R.TUTTE = v[0] - '0';
  return true;
}

// A whole number from 1 to 1024 into R.*CAMPO; cosa names it in the message.
template <int Richiesta::*CAMPO>
bool Numero(Richiesta& R, const char* v, const char* opzione, const char* cosa) {
  char* fine = nullptr;
  const long n = std::strtol(v, &fine, 10);
  // strtol skips leading blanks and takes a sign, so the first character must be a digit. *fine
  // refuses trailing text such as "8x", and an overflowing number comes back as LONG_MAX, which
  // the upper bound refuses.
  if (!std::isdigit((unsigned char)v[0]) || *fine || n < 1 || n > 1024) {
    std::printf("%s takes a number of %s from 1 to 1024, not \"%s\"\n", opzione, cosa, v);
    return false;
  }
  R.*CAMPO = (int)n;
  return true;
}

// The two wrappers bring Numero, which needs the option word and the noun for its message, to the
// two-argument shape of applica.
bool Lavori(Richiesta& R, const char* v) { return Numero<&Richiesta::LAVORI>(R, v, "--jobs", "jobs"); }
bool Fili(Richiesta& R, const char* v) { return Numero<&Richiesta::FILI>(R, v, "--threads", "threads"); }

bool Memoria(Richiesta& R, const char* v) {
  char* fine = nullptr;
  const unsigned long long n = std::strtoull(v, &fine, 10);
  int spostamento = 20;  // a plain number counts megabytes
  // One suffix letter at most is stepped over. The end of the word must follow it, so "8G" passes
  // and "8GB" is refused below.
  if (*fine == 'K' || *fine == 'k') spostamento = 10, fine++;
  else if (*fine == 'M' || *fine == 'm') fine++;
  else if (*fine == 'G' || *fine == 'g') spostamento = 30, fine++;
  // The bound is counted in the chosen unit and comes to 2^50 bytes for each: 2^40 K, 2^30 M or
  // 2^20 G. Testing it before the shift keeps the shift below from overflowing 64 bits.
  if (!std::isdigit((unsigned char)v[0]) || *fine || n == 0 || n > (1ULL << 40) >> (spostamento - 10)) {
    std::printf("--max-memory takes a size such as 8G, 500M or 500 (megabytes), not \"%s\"\n", v);
    return false;
  }
  // "8G" gives 8 << 30 = 8589934592 bytes, and a plain "500" gives 500 << 20 = 524288000.
  R.MAX_MEMORIA = (uint64)n << spostamento;
  return true;
}

// Keeps the pointer to the argument, not a copy. A null R.SLURM means the option was not given,
// which argomenti_lavora relies on.
bool Slurm(Richiesta& R, const char* v) {
  if (!*v) {
    std::printf("--slurm takes the directory the batch scripts go to\n");
    return false;
  }
  R.SLURM = v;
  return true;
}

// The value is stored before it is checked. When it is refused, leggi_argomenti returns false and
// argomenti_lavora ends with status 1 without using it.
bool Partizione(Richiesta& R, const char* v) {
  R.PARTIZIONE = v;
  return partizione_valida(v);
}

bool Tempo(Richiesta& R, const char* v) {
  R.TEMPO = v;
  return tempo_valido(v);
}

// Appends where the other options overwrite, so repeated --sbatch-arg words all reach the Slurm
// writer in command-line order.
bool ArgomentoSbatch(Richiesta& R, const char* v) {
  R.SBATCH.push_back(v);
  return argomento_sbatch_valido(v);
}

// The order of the rows is the order of --help. A row with a value word gets a non-null v, which
// functions such as Tutte and Memoria dereference unchecked; a row without one gets null and needs
// a function that ignores it.
const Opzione OPZIONI[] = {
    {"--mem", nullptr, "analyse in memory (default: on disk, a few king slices at a time)",
     Metti<&Richiesta::MEM, true>},
    {"--recurse", nullptr, "build missing dependencies first",
     Metti<&Richiesta::RECURSE, true>},
    {"--all", "N",
     "build every base of up to N men (3 to 6), each after those it needs;\n"
     "count the bases built, already present and failed (with --verify:\n"
     "check them all); with 6, the plan first and each pair in memory\n"
     "where it fits within --max-memory, else on disk",
     Tutte},
    {"--jobs", "J",
     "build or check up to J pairs at the same time (default: the\n"
     "number of cores); a check alone runs on J threads",
     Lavori},
    {"--threads", "T",
     "threads of one pair's build or check (default: the cores divided\n"
     "among the jobs running at once)",
     Fili},
    {"--max-memory", "SIZE",
     "memory the builds or checks running together may take,\n"
     "such as 8G or 500M (default: 80% of the machine's memory);\n"
     "with --slurm, the memory of one job: each pair in memory where\n"
     "it fits, else on disk",
     Memoria},
    {"--slurm", "DIR",
     "write a Slurm batch script per pair still missing (with --all N or\n"
     "names) and DIR/submit.sh, which queues them in dependency order,\n"
     "instead of building; the bases go below the working directory",
     Slurm},
    {"--partition", "NAME", "with --slurm: the partition of the jobs", Partizione},
    {"--time-limit", "TIME", "with --slurm: the time limit of each job, such as 4:00:00", Tempo},
    {"--sbatch-arg", "ARG",
     "with --slurm: one more sbatch option for every job (such as\n"
     "a long option for the account); may be repeated",
     ArgomentoSbatch},
    {"--plan", nullptr,
     "print the plan of the build (each pair's mode and estimated memory\n"
     "and disk) and build nothing",
     Metti<&Richiesta::PIANO, true>},
    {"--stats", nullptr, "report value counts of the named bases instead of building",
     Metti<&Richiesta::STATS, true>},
    {"--verify", nullptr, "check the named bases and their colour swaps move by move",
     Metti<&Richiesta::VERIFICA, true>},
    {"--noload", nullptr, "register no total bases at start",
     Metti<&Richiesta::LOAD, false>},
    {"--noload3", nullptr, "skip TarnoTotalBase/3 at start", NonCaricare<3>},
    {"--noload4", nullptr, "skip TarnoTotalBase/4 at start", NonCaricare<4>},
    {"--noload5", nullptr, "skip TarnoTotalBase/5 at start", NonCaricare<5>},
    {"--noload6", nullptr, "skip TarnoTotalBase/6 at start", NonCaricare<6>},
    {"--noload-triple", nullptr, "load no triple bases",
     Metti<&Richiesta::TRIPLE_LOAD, false>},
    {"--TarnoTripleBase", nullptr,
     "build the named triple bases (TarnoTripleBase/<men>/, names such as QRr,\n"
     "KQRKR or Kwqwrbr) from the total bases instead",
     Metti<&Richiesta::TRIPLE, true>},
    // Taken before the other arguments are read (see argomenti_lavora).
    {"--probe", nullptr, "then FENs, one per argument: print what the loaded bases say of each",
     Metti<&Richiesta::AIUTO, false>},
    {"--syzygy", "DIR",
     "with --probe: print also the Syzygy WDL and DTZ of each FEN, from\n"
     "the tables in DIR (folders separated by ':')",
     Nessuna},
    {"--help", nullptr, "print this text", Metti<&Richiesta::AIUTO, true>},
    {"--version", nullptr, "print the version", Metti<&Richiesta::VERSIONE, true>},
};

// Null means that the word is no option; leggi_argomenti then treats it as an unknown option if it
// starts with a dash, else as a base name.
const Opzione* Trova(const char* a) {
  for (const Opzione& o : OPZIONI)
    if (!std::strcmp(o.nome, a)) return &o;
  return nullptr;
}

// A triple-base name in file form (Kwqwrbr).
bool FormaFile(const char* a) {
  // un_windows_triple rewrites its argument into the short form, so it works on a copy and the
  // command-line word stays as typed. The length test keeps strcpy within the buffer.
  char c[16];
  if (std::strlen(a) >= sizeof(c)) return false;
  std::strcpy(c, a);
  return un_windows_triple(c);
}

}  // namespace

// Accepts the long form, which starts with a king in either case, and the short form, where the
// case of a letter tells the colour. Only letters and counts are checked, not whether the base
// exists.
bool nome_valido(const char* A) {
  const size_t n = std::strlen(A);
  // strchr also finds the terminating zero of the set, so a zero character is excluded first.
  auto uno_di = [](char c, const char* insieme) { return c && std::strchr(insieme, c); };
  if (A[0] == 'K' || A[0] == 'k') {
    // The first king is already counted, hence re = 1 and a loop from the second character. KQRKR
    // ends with re = 2 and uomini = 3; KK passes with no men at all.
    int re = 1, uomini = 0;
    for (size_t i = 1; i < n; i++) {
      const char c = (char)std::toupper((unsigned char)A[i]);
      if (c == 'K') re++;
      else if (uno_di(c, "QRBNP")) uomini++;
      else return false;
    }
    return re == 2 && uomini <= 4;
  }
  // An empty word ends here as well, since it has no leading K.
  if (n < 1 || n > 4) return false;
  for (size_t i = 0; i < n; i++)
    if (!uno_di(A[i], "QRBNPqrbnp")) return false;
  return true;
}

// Reads the words once from left to right, so a repeated option keeps its last value: --jobs 2
// --jobs 4 leaves 4. When it returns false, R may be partly filled and must not be used.
bool leggi_argomenti(int n, char** A, Richiesta& R) {
  for (int i = 1; i < n; i++) {
    const char* a = A[i];
    if (const Opzione* o = Trova(a)) {
      const char* v = nullptr;
      if (o->valore) {
        if (i + 1 == n) {
          std::printf("%s needs a value: %s %s\n", a, a, o->valore);
          return false;
        }
        // The next word is taken as the value even if it starts with a dash, which lets
        // --sbatch-arg pass on a long option.
        v = A[++i];
      }
      if (!o->applica(R, v)) return false;
      continue;
    }
    if (a[0] == '-') {
      std::printf("Unknown option %s (tarnogen --help lists the options)\n", a);
      return false;
    }
    if (std::strlen(a) > MAX_NOME) {
      std::printf("Base name too long (at most %d characters): %s\n", MAX_NOME, a);
      return false;
    }
    // Both forms are let through at this point because --TarnoTripleBase may still follow the
    // name. argomenti_lavora refuses the file form once the whole line is known.
    if (!nome_valido(a) && !FormaFile(a)) {
      std::printf("Not a base name: \"%s\" (short form such as QRr, long form such as KQRKR, "
                  "at most four men besides the kings)\n",
                  a);
      return false;
    }
    if ((int)R.STRUT.size() == MAX_NOMI) {
      std::printf("Too many base names (at most %d)\n", MAX_NOMI);
      return false;
    }
    // Only the pointer is kept, so the argument array must outlive R.
    R.STRUT.push_back(a);
  }
  return true;
}

void stampa_aiuto() {
  std::fputs(
      "Usage: tarnogen [options] name...\n"
      "Builds the total bases of the named material (short form such as QRr, or long\n"
      "form such as KQRKR) and their colour swaps in TarnoTotalBase/<men>/.\n"
      "Without arguments it registers the bases present and stops.\n",
      stdout);
  for (const Opzione& o : OPZIONI) {
    char parola[64];
    std::snprintf(parola, sizeof(parola), "%s%s%s", o.nome, o.valore ? " " : "", o.valore ? o.valore : "");
    // Help texts of several lines continue under the first one.
    const char* riga = o.aiuto;
    for (bool prima = true; *riga; prima = false) {
      const char* fine = std::strchr(riga, '\n');
      // The length leaves out the newline, and the precision in the format below stops the print
      // there, as the line has no terminator of its own.
      const int lun = fine ? (int)(fine - riga) : (int)std::strlen(riga);
      std::printf("  %-19s %.*s\n", prima ? parola : "", lun, riga);
      // Steps over the newline too. After the last line riga stands on the terminator, which ends
      // the loop.
      riga += lun + (fine ? 1 : 0);
    }
  }
  std::fputs("Exit status 0 when every named base was built, reported or verified, else 1.\n", stdout);
}

// Parses, refuses options that don't go together, then initialises, registers the bases and runs
// one mode. Returns the exit status.
int argomenti_lavora(int n, char** A) {
  // --probe reads FENs, not base names: its own loading options and positions.
  bool sonda = false, aiuto = false;
  // The whole line is scanned first, so --probe works in any position, and --help or --version
  // beside it wins.
  for (int i = 1; i < n; i++) {
    sonda |= !std::strcmp(A[i], "--probe");
    aiuto |= !std::strcmp(A[i], "--help") || !std::strcmp(A[i], "--version");
  }
  if (sonda && !aiuto) {
    tarnogen_iniz();
    return tarnogen_sonda(n, A);
  }
  Richiesta R;
  if (!leggi_argomenti(n, A, R)) return 1;
  // Comes before the checks of combinations, so --help with clashing options still prints the
  // text. A line that fails to parse has already returned 1.
  if (R.AIUTO || R.VERSIONE) {
    if (R.AIUTO) stampa_aiuto();
    else std::printf("tarnogen %s\n", VELBRIN_VERSION);
    std::fflush(stdout);
    return 0;
  }
  // These checks stand before tarnogen_iniz and carica_basi, so a refused combination ends before
  // any base is registered.
  if (R.PIANO && (R.STATS || R.TRIPLE || R.VERIFICA)) {
    std::printf("--plan shows the plan of a build: it does not go with --stats, --verify or --TarnoTripleBase\n");
    return 1;
  }
  if (R.TUTTE && (R.STATS || R.TRIPLE)) {
    std::printf("--all builds or checks total bases: it does not go with --stats or --TarnoTripleBase\n");
    return 1;
  }
  if ((R.PARTIZIONE || R.TEMPO || !R.SBATCH.empty()) && !R.SLURM) {
    std::printf("--partition, --time-limit and --sbatch-arg go with --slurm DIR\n");
    return 1;
  }
  // --jobs is never below 1 when given, so a non-zero LAVORI shows that it was. --threads and
  // --max-memory are allowed and handed on below.
  if (R.SLURM && (R.STATS || R.TRIPLE || R.VERIFICA || R.LAVORI || R.PIANO)) {
    std::printf("--slurm writes scripts that build total bases: it does not go with --stats, --verify, "
                "--TarnoTripleBase, --jobs or --plan\n");
    return 1;
  }
  if (R.SLURM && R.STRUT.empty() && !R.TUTTE) {
    std::printf("--slurm needs --all N or base names\n");
    return 1;
  }
  for (const char* nome : R.STRUT)
    if (!R.TRIPLE && !nome_valido(nome)) {
      std::printf("Not a base name: \"%s\" (the file form of a triple base goes with --TarnoTripleBase)\n", nome);
      return 1;
    }
  tarnogen_iniz();
  MEMORIA = R.MEM ? 1 : 0;
  carica_basi(R.LOAD, R.LOAD_DIR, R.TRIPLE_LOAD);
  Limiti L;
  // Unless both are given, jobs times threads stays within the cores.
  const int nuclei = nuclei_disponibili();
  // With 16 cores, --threads 4 gives 4 jobs, --threads 32 gives 1 through the max, and neither
  // option gives 16.
  L.lavori = R.LAVORI ? R.LAVORI : R.FILI ? std::max(1, nuclei / R.FILI) : nuclei;
  L.fili = R.FILI;
  L.nuclei = nuclei;
  L.piano = R.PIANO;
  // Only a build with --all 6 lets the mode be chosen pair by pair; otherwise --mem decides.
  L.scegli_modo = R.TUTTE == 6 && !R.VERIFICA;
  L.memoria = R.MAX_MEMORIA ? R.MAX_MEMORIA : memoria_predefinita();
  // The first matching mode below is the one that runs, so --stats together with --verify only
  // reports counts. With no mode, no names and no --all, the status stays 0.
  int esito = 0;
  if (R.SLURM) {
    OpzioniSlurm O;
    O.cartella = R.SLURM;
    O.partizione = R.PARTIZIONE;
    O.tempo = R.TEMPO;
    O.extra = R.SBATCH;
    // Handed on as given, zero without --max-memory, whereas L.memoria falls back to
    // memoria_predefinita().
    O.limite = R.MAX_MEMORIA;
    O.fili = R.FILI;
    esito = scrivi_slurm(O, R.STRUT, R.TUTTE, R.RECURSE);
  } else if (R.TRIPLE) {
    // A base that fails sets the status but doesn't stop the loop, so the remaining names are
    // still built.
    for (const char* nome : R.STRUT)
      if (!triple_disposto(nome, R.RECURSE)) esito = 1;
  } else if (R.STATS) {
    for (const char* nome : R.STRUT)
      if (!stats(nome)) esito = 1;
  } else if (R.VERIFICA) {
    // With --all, every pair of the list first, the bare kings by their long name.
    std::vector<std::string> tutte = R.TUTTE ? tutte_le_basi(R.TUTTE) : std::vector<std::string>();
    // Holds pointers into the strings of tutte, which must stay unchanged until the check returns.
    std::vector<const char*> nomi;
    // The list names the bare kings with an empty string; nome_valido refuses that but accepts KK.
    for (std::string& t : tutte) nomi.push_back(t.empty() ? "KK" : t.c_str());
    nomi.insert(nomi.end(), R.STRUT.begin(), R.STRUT.end());
    if (!verifica_in_parallelo(nomi, L)) esito = 1;
  } else if ((!R.STRUT.empty() || R.TUTTE) && !costruisci_in_parallelo(R.STRUT, R.TUTTE, R.RECURSE, L)) {
    esito = 1;
  }
  std::fflush(stdout);
  return esito;
}
