/*
 * Turns a build plan into shell scripts for Slurm: a batch script for each pair and a submit
 * script that queues them with their dependencies. scrivi_slurm gets the plan, resolves the
 * directories and the program's path, checks their characters and then writes. ScriptDiCoppia and
 * ScriptDiInvio build each text whole as a string, which Scrivi stores. The partition, time and
 * extra arguments are copied into the scripts as they stand, so the caller must have passed them
 * through the three public checks first.
 */
#include "Tarno_slurm.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "TarnoTotalBase.h"
#include "Tarno_build.h"
#include "Tarno_lavori.h"

namespace {

// Characters a path may hold: a path goes into #SBATCH lines, which sbatch
// splits at blanks and in which it expands %-patterns, and into shell commands.
constexpr char PERCORSO[] = "_./+,@=:-";
// Characters of an extra sbatch argument: no blank, quote, $, `, \ or ;.
constexpr char ARGOMENTO[] = "_./+,@=:%-";

bool SoloDi(const char* v, const char* altri) {
  // An empty value is refused here, since the loop below would accept it.
  if (!*v) return false;
  for (const char* c = v; *c; c++)
    if (!std::isalnum((unsigned char)*c) && !std::strchr(altri, *c)) return false;
  return true;
}

// sbatch options that would change what a job runs, where it runs or what it
// waits for, which the scripts set themselves. sbatch takes any unambiguous
// beginning of a long option, so a beginning of one of these is refused too.
constexpr const char* RISERVATI[] = {"--wrap",   "--chdir",  "--dependency", "--array", "--output",
                                     "--error",  "--input",  "--parsable",   "--export", "--export-file",
                                     "--job-name", "--test-only", "--hold"};

// A value as a one-line message shows it: control characters as '?'.
std::string Mostrabile(const char* v) {
  std::string s(v);
  for (char& c : s)
    if (std::iscntrl((unsigned char)c)) c = '?';
  return s;
}

// A word in single quotes for the shell.
std::string Quota(const std::string& s) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: a'b becomes 'a'\''b'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool PercorsoSicuro(const std::string& p, const char* cosa) {
  // Only an absolute path passes, because the scripts are run from other directories than this
  // one.
  if (p[0] == '/' && SoloDi(p.c_str(), PERCORSO)) return true;
  std::printf("--slurm: %s \"%s\" holds characters the batch scripts cannot carry (letters, digits and %s only)\n",
              cosa, Mostrabile(p.c_str()).c_str(), PERCORSO);
  return false;
}

// Creates directory d and its parents when missing.
bool CreaCartella(const std::string& d) {
  // Makes each prefix that ends before a slash or at the end of d: /a/b gives /a, then /a/b.
  // Starting at 1 skips the leading slash.
  for (size_t i = 1; i <= d.size(); i++) {
    if (i < d.size() && d[i] != '/') continue;
    const std::string parte = d.substr(0, i);
    if (mkdir(parte.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // mkdir answers EEXIST for a plain file too, so the last word is whether d is a directory.
  struct stat st {};
  return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes text to path; false after a message.
bool Scrivi(const std::string& path, const std::string& text, bool eseguibile) {
  FILE* f = std::fopen(path.c_str(), "w");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The file is closed even after a short write, and a failing fclose counts as a failed write:
  // buffered text may reach the disk only then.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (ok && eseguibile) ok = chmod(path.c_str(), 0755) == 0;
  if (!ok) std::printf("--slurm: cannot write %s (%s)\n", path.c_str(), std::strerror(errno));
  return ok;
}

// The files of a published base, relative to the base directory.
void FileDiBase(const std::string& corto, std::vector<std::string>& out) {
  char lungo[16];
  nome_lungo(corto.c_str(), lungo);
  // An empty short name would give 2 and is raised to 3, the folder it is looked for in; a name of
  // four letters gives 6.
  const int uomini = std::max(3, 2 + (int)corto.size());
  // The index carries the full prefix, the data file the prefix without its first character. Both
  // must exist for the base to count as present.
  for (const char* prefisso : {COMPRESSA_PREFISSO, COMPRESSA_PREFISSO + 1})
    out.push_back(std::string(TOTAL_BASE_DIRECTORY) + "/" + std::to_string(uomini) + "/" + prefisso + lungo);
}

std::string ScriptDiCoppia(const CoppiaPiano& C, const OpzioniSlurm& O, const std::string& cartella,
                           const std::string& base, const std::string& programma) {
  std::string s = "#!/bin/sh\n";
  auto riga = [&](const std::string& r) { s += "#SBATCH " + r + "\n"; };
  riga("--job-name=tarnogen-" + C.lungo);
  riga("--ntasks=1");
  const int fili = C.fili;
  riga("--cpus-per-task=" + std::to_string(fili));
  // Rounded up to whole MiB so that the request is not below the estimate: 1048577 bytes become
  // 2M.
  riga("--mem=" + std::to_string((C.memoria + (1ULL << 20) - 1) >> 20) + "M");
  riga("--output=" + cartella + "/" + C.lungo + ".out");
  if (O.partizione) riga(std::string("--partition=") + O.partizione);
  if (O.tempo) riga(std::string("--time=") + O.tempo);
  for (const char* e : O.extra) riga(e);
  char lungo2[16];
  nome_lungo(C.scambiato.c_str(), lungo2);
  s += "# Builds ";
  s += C.lungo;
  if (C.basi == 2) {
    s += " and ";
    s += lungo2;
  }
  s += " in the base directory below, reading the bases it needs from there;\n"
       "# the submit script starts it only after the jobs of those bases.\n";
  // The base files are named relative to this directory, so the job must not go on when it cannot
  // enter it.
  s += "cd " + Quota(base) + " || exit 1\n";
  // The program replaces the shell, so its exit status is the job's, and the afterok dependencies
  // of later jobs go by that status.
  s += "exec " + Quota(programma);
  if (!C.disco) s += " --mem";
  // Always said: a job sees every core of its node, not only its own.
  s += " --threads " + std::to_string(fili);
  // An empty name would reach the program as an empty argument; the base of the two kings is asked
  // for as KK instead.
  s += " " + Quota(C.nome.empty() ? "KK" : C.nome) + "\n";
  return s;
}

std::string ScriptDiInvio(const std::vector<CoppiaPiano>& piano, const std::string& cartella,
                          const std::string& base) {
  // The fixed head comes first, then one line per pair. S/jobs is only appended to, so awk keeps
  // the last id found for a name, its newest job. That job is reused while it runs; a waiting one
  // was cancelled by the loop before. sbatch --parsable may print a cluster name after a
  // semicolon, which is cut off before the id is stored.
  std::string s =
      "#!/bin/sh\n"
      "# Submits to Slurm the pairs of bases of this set still missing in the base\n"
      "# directory, each after the jobs of the pairs it needs, and prints one line\n"
      "# per pair: its long name and its job id, \"present\", or \"running\" and the\n"
      "# id of the job of an earlier submission still building it. Jobs of an\n"
      "# earlier submission still waiting (for a dependency that failed, say) are\n"
      "# cancelled and their pairs submitted again: after a failure and its fix,\n"
      "# running this again submits only what is missing.\n"
      "set -u\n"
      "S=" + Quota(cartella) + "\n"
      "cd " + Quota(base) + " || exit 1\n"
      "touch \"$S/jobs\" || exit 1\n"
      "# Every job Slurm still knows: id and state.\n"
      "Q=$(squeue -h -t all -o '%i %T') || { echo \"squeue failed: cannot tell which earlier jobs still run\" >&2; exit 1; }\n"
      "stato() { printf '%s\\n' \"$Q\" | awk -v j=\"$1\" '$1 == j { print $2 }'; }\n"
      "for j in $(awk '{ print $2 }' \"$S/jobs\"); do\n"
      "  case $(stato \"$j\") in PENDING|REQUEUED|REQUEUE_HOLD) scancel \"$j\" || exit 1 ;; esac\n"
      "done\n"
      "presente() { for f; do [ -f \"$f\" ] || return 1; done; }\n"
      "# sottometti NAME DEPS: the pair of script NAME.sh after the jobs DEPS\n"
      "# (\":id:id\", or empty); J is its job id. $S/jobs keeps the name and job id\n"
      "# of every pair submitted: scripts written again for a smaller plan still\n"
      "# find the jobs of earlier submissions.\n"
      "sottometti() {\n"
      "  J=$(awk -v k=\"$1\" '$1 == k { j = $2 } END { print j }' \"$S/jobs\")\n"
      "  if [ -n \"$J\" ]; then\n"
      "    case $(stato \"$J\") in RUNNING|CONFIGURING|SUSPENDED|STOPPED) echo \"$1 running $J\"; return 0 ;; esac\n"
      "  fi\n"
      "  if [ -n \"$2\" ]; then\n"
      "    J=$(sbatch --parsable --dependency=\"afterok$2\" \"$S/$1.sh\") || { echo \"sbatch failed for $1\" >&2; exit 1; }\n"
      "  else\n"
      "    J=$(sbatch --parsable \"$S/$1.sh\") || { echo \"sbatch failed for $1\" >&2; exit 1; }\n"
      "  fi\n"
      "  J=${J%%;*}\n"
      "  echo \"$1 $J\" >> \"$S/jobs\"\n"
      "  echo \"$1 $J\"\n"
      "}\n";
  for (size_t k = 0; k < piano.size(); k++) {
    const CoppiaPiano& C = piano[k];
    std::vector<std::string> file;
    FileDiBase(C.nome, file);
    if (C.basi == 2) FileDiBase(C.scambiato, file);
    std::string dip;
    // The shell text ${j3:+:$j3} gives a colon and the id when j3 holds one, else nothing: with
    // j0=12 and j3 empty the result is :12, ready to follow afterok. The indices in C.prima must
    // belong to earlier entries of the plan, as a variable not set yet expands to nothing and its
    // dependency would vanish without an error.
    for (int d : C.prima) dip += "${j" + std::to_string(d) + ":+:$j" + std::to_string(d) + "}";
    const std::string K = std::to_string(k);
    s += "if presente";
    for (const std::string& f : file) {
      s += ' ';
      s += Quota(f);
    }
    // A present pair leaves its variable empty, so the pairs that need it do not wait for a job.
    // Otherwise the variable takes J, which sottometti sets both for a new job and for one still
    // running.
    s += "; then j" + K + "=; echo " + Quota(C.lungo + " present") + "; else sottometti " + Quota(C.lungo) + " \"" +
         dip + "\"; j" + K + "=$J; fi\n";
  }
  return s;
}

}  // namespace

bool partizione_valida(const char* v) {
  // Commas are allowed, so a list of partitions passes. SoloDi refuses the empty value before v[0]
  // is compared.
  if (SoloDi(v, "_.,-") && v[0] != '-') return true;
  std::printf("--partition takes a Slurm partition name (letters, digits and _.,-), not \"%s\"\n", Mostrabile(v).c_str());
  return false;
}

bool tempo_valido(const char* v) {
  if (std::isdigit((unsigned char)v[0]) && SoloDi(v, ":-")) {
    bool cifre = true;
    // SoloDi lets letters through as well, so this second pass keeps to digits, colons and dashes:
    // 4h passes the first test and fails here.
    for (const char* c = v; *c; c++) cifre = cifre && (std::isdigit((unsigned char)*c) || *c == ':' || *c == '-');
    if (cifre) return true;
  }
  std::printf("--time-limit takes a Slurm time such as 90, 4:00:00 or 2-00:00:00, not \"%s\"\n", Mostrabile(v).c_str());
  return false;
}

bool argomento_sbatch_valido(const char* v) {
  // The order of the tests matters: v[2] is read only after two dashes were found. A bare -- is
  // refused because a letter must follow.
  if (std::strncmp(v, "--", 2) != 0 || !std::isalpha((unsigned char)v[2]) || !SoloDi(v, ARGOMENTO)) {
    std::printf("--sbatch-arg takes one long sbatch option such as --account=NAME (letters, digits and %s), not \"%s\"\n",
                ARGOMENTO, Mostrabile(v).c_str());
    return false;
  }
  // Only the part before the equals sign is compared, and over its own length: --dep=x gives
  // --dep, which begins --dependency and is refused, while --account=x matches no entry.
  const std::string nome(v, std::strcspn(v, "="));
  for (const char* r : RISERVATI)
    if (std::strncmp(r, nome.c_str(), nome.size()) == 0) {
      std::printf("--sbatch-arg %s: the scripts set %s themselves\n", v, r);
      return false;
    }
  return true;
}

int scrivi_slurm(const OpzioniSlurm& O, const std::vector<const char*>& nomi, int tutte, bool ricorsione) {
  std::vector<CoppiaPiano> piano;
  if (!piano_coppie(nomi, tutte, ricorsione, std::max(1, O.fili), O.limite, piano)) {
    std::printf("--slurm: nothing written, the plan is incomplete\n");
    return 1;
  }
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof(buf))) {
    std::printf("--slurm: cannot tell the working directory (%s)\n", std::strerror(errno));
    return 1;
  }
  // Copied at once, because buf is used again for the program's path and for the resolved script
  // directory.
  const std::string base = buf;
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) {
    std::printf("--slurm: cannot tell where this program is (%s)\n", std::strerror(errno));
    return 1;
  }
  // readlink writes no terminating zero, so the string is made from the length it returned.
  const std::string programma(buf, (size_t)n);
  std::string cartella;
  if (O.cartella[0] != '/') {
    cartella = base;
    cartella += '/';
  }
  cartella += O.cartella;
  // Checked before anything is created, so a refused path leaves no directory behind.
  if (!PercorsoSicuro(base, "the working directory") || !PercorsoSicuro(programma, "the program's path") ||
      !PercorsoSicuro(cartella, "the script directory"))
    return 1;
  if (!CreaCartella(cartella)) {
    std::printf("--slurm: cannot create %s (%s)\n", cartella.c_str(), std::strerror(errno));
    return 1;
  }
  // Resolving symbolic links can bring in characters that the path as given did not have, hence
  // the second check. The scripts carry the resolved path.
  if (!realpath(cartella.c_str(), buf) || !PercorsoSicuro(buf, "the script directory")) return 1;
  cartella = buf;
  for (const CoppiaPiano& C : piano)
    if (!Scrivi(cartella + "/" + C.lungo + ".sh", ScriptDiCoppia(C, O, cartella, base, programma), false)) return 1;
  const std::string invio = cartella + "/submit.sh";
  // Written last, once every batch script it names is on disk.
  if (!Scrivi(invio, ScriptDiInvio(piano, cartella, base), true)) return 1;
  std::printf("Slurm: %zu pairs to build, one batch script each in %s; submit them with %s\n", piano.size(),
              cartella.c_str(), invio.c_str());
  std::fflush(stdout);
  return 0;
}
