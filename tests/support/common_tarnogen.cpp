/*
 * Gives tests a scratch directory and runs the generator in it, either straight through or with a
 * callback fired at a chosen output line. Tarnogen moves the whole test process into the directory
 * around RunProgram and back again, whereas TarnogenFinoA changes directory in the forked child
 * alone. Conteggi parses the text that a Tarnogen run printed.
 */
#include "common_tarnogen.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

Cartella::Cartella() {
  char t[] = "/tmp/tarnogen_testXXXXXX";
  path_ = mkdtemp(t) ? t : "";
}
Cartella::~Cartella() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}
bool Cartella::exists(const std::string& rel) const { return fs::exists(path_ + "/" + rel); }
std::vector<std::string> Cartella::files(const std::string& rel) const {
  std::vector<std::string> out;
  std::error_code ec;
  // With an error code, a missing directory gives an end iterator instead of an exception, so the
  // loop does not run.
  for (const auto& e : fs::directory_iterator(path_ + "/" + rel, ec)) out.push_back(e.path().filename().string());
  return out;
}

ProcessResult Tarnogen(const std::string& dir, const std::vector<std::string>& args) {
  char prima[4096];
  if (!getcwd(prima, sizeof(prima)) || chdir(dir.c_str()) != 0) return {"", -1, ""};
  ProcessResult r = RunProgram(TARNOGEN_BIN, args, "");
  if (chdir(prima) != 0) return {"", -1, ""};
  return r;
}

std::map<int, long long> Conteggi(const std::string& dir, const std::string& name) {
  std::map<int, long long> m;
  ProcessResult r = Tarnogen(dir, {"--stats", name});
  for (const std::string& l : Lines(r.out)) {
    int v;
    long long n;
    char resto;
    // The trailing %c detects extra text: "3 120" converts two items and is stored, while "3 120
    // x" converts three and is skipped.
    if (std::sscanf(l.c_str(), "%d %lld%c", &v, &n, &resto) == 2) m[v] = n;
  }
  return m;
}

bool HaRiga(const std::string& out, const std::string& line) {
  for (const std::string& l : Lines(out))
    if (l == line) return true;
  return false;
}

ProcessResult TarnogenFinoA(const std::string& dir, const std::vector<std::string>& args,
                            const std::function<bool(const std::string&)>& quando,
                            const std::function<void(pid_t)>& azione) {
  int tubo[2];
  if (pipe(tubo) != 0) return {"", -1, ""};
  const pid_t pid = fork();
  if (pid == 0) {
    close(tubo[0]);
    dup2(tubo[1], 1);
    close(tubo[1]);
    // An ignored signal stays ignored across execv, so setting it here reaches the generator.
    signal(SIGXFSZ, SIG_IGN);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TARNOGEN_BIN));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TARNOGEN_BIN, argv.data());
    _exit(127);
  }
  // The parent must drop its copy of the write end, or fgets would never see end of file.
  close(tubo[1]);
  FILE* in = fdopen(tubo[0], "r");
  ProcessResult r{"", -1, ""};
  bool fatto = false;
  char riga[4096];
  // Reading goes on after azione has run, so r.out also holds the later output and the child
  // cannot stall on a full pipe. A line over 4095 characters arrives in pieces, and quando sees
  // each piece separately.
  while (in && std::fgets(riga, sizeof(riga), in)) {
    r.out += riga;
    std::string l(riga);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    if (!fatto && quando(l)) {
      fatto = true;
      azione(pid);
    }
  }
  if (in) std::fclose(in);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

std::map<std::string, std::string> Contenuti(const std::string& dir) {
  std::map<std::string, std::string> m;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::ifstream f(e.path(), std::ios::binary);
    std::ostringstream b;
    b << f.rdbuf();
    m[e.path().filename().string()] = b.str();
  }
  return m;
}
