// Helpers of the generator tests: a scratch directory and runs of tarnogen in it.
#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common_process.h"

// A fresh directory under /tmp, removed with everything in it at the end.
class Cartella {
 public:
  Cartella();
  ~Cartella();
  const std::string& path() const { return path_; }
  bool exists(const std::string& rel) const;
  // Names of the files in a subdirectory (empty when it does not exist).
  std::vector<std::string> files(const std::string& rel) const;

 private:
  std::string path_;
};

// Runs tarnogen with the working directory dir.
ProcessResult Tarnogen(const std::string& dir, const std::vector<std::string>& args);
// Value counts printed by --stats for one base (value -> count).
std::map<int, long long> Conteggi(const std::string& dir, const std::string& name);
// Whether the output has a line equal to line.
bool HaRiga(const std::string& out, const std::string& line);

// Runs tarnogen with the working directory dir, reading its output line by
// line; the first time quando(line) holds, azione(pid) runs (it may stop, kill
// or limit the process). SIGXFSZ is ignored in the child, so a file-size limit
// makes writes fail instead of killing it. status is the exit status, or -1
// when the program was ended by a signal.
ProcessResult TarnogenFinoA(const std::string& dir, const std::vector<std::string>& args,
                            const std::function<bool(const std::string&)>& quando,
                            const std::function<void(pid_t)>& azione);
// The files of a subdirectory with their contents (name -> bytes).
std::map<std::string, std::string> Contenuti(const std::string& dir);
