/*
 * Runs a child program to completion with its three standard streams tied to temporary files, then
 * returns the collected text and exit status. Files rather than pipes mean that neither side can
 * block on a full pipe, however much the program prints. Lines splits such text for callers that
 * check it line by line.
 */
#include "common_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input) {
  char inName[] = "/tmp/velbrin_test_inXXXXXX";
  char outName[] = "/tmp/velbrin_test_outXXXXXX";
  char errName[] = "/tmp/velbrin_test_errXXXXXX";
  int inFd = mkstemp(inName), outFd = mkstemp(outName), errFd = mkstemp(errName);
  if (write(inFd, input.data(), input.size()) != (ssize_t)input.size()) return {"", -1, ""};
  // The child shares this file offset through dup2; without the rewind it would start at the end
  // and read no input.
  lseek(inFd, 0, SEEK_SET);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(inFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ProcessResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  const auto slurp = [](const char* name, std::string& text) {
    FILE* f = fopen(name, "rb");
    char buf[65536];
    size_t n;
    while (f && (n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    if (f) fclose(f);
  };
  slurp(outName, r.out);
  slurp(errName, r.err);
  close(inFd);
  close(outFd);
  close(errFd);
  unlink(inName);
  unlink(outName);
  unlink(errName);
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty entry, but inner blank lines stay: "a\n\nb\n" gives "a", "" and
  // "b".
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
