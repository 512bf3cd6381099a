#include "common_tarnogen.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
  for (const auto& e : fs::directory_iterator(path_ + "/" + rel, ec)) out.push_back(e.path().filename().string());
  return out;
}

ProcessResult Tarnogen(const std::string& dir, const std::vector<std::string>& args) {
  char prima[4096];
  if (!getcwd(prima, sizeof(prima)) || chdir(dir.c_str()) != 0) return {"", -1};
  ProcessResult r = RunProgram(TARNOGEN_BIN, args, "");
  if (chdir(prima) != 0) return {"", -1};
  return r;
}

std::map<int, long long> Conteggi(const std::string& dir, const std::string& name) {
  std::map<int, long long> m;
  ProcessResult r = Tarnogen(dir, {"--stats", name});
  for (const std::string& l : Lines(r.out)) {
    int v;
    long long n;
    char resto;
    if (std::sscanf(l.c_str(), "%d %lld%c", &v, &n, &resto) == 2) m[v] = n;
  }
  return m;
}

bool HaRiga(const std::string& out, const std::string& line) {
  for (const std::string& l : Lines(out))
    if (l == line) return true;
  return false;
}
