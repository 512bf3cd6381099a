// A program driven over pipes (its standard input and output), for tests of
// the real binaries and of the clients that talk to them.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>
#include <utility>

class PipeProcess {
 public:
  // With a working directory, the program runs there and finds it as HOME too.
  explicit PipeProcess(const std::string& program, std::vector<std::string> args = {},
                       const std::string& directory = "") {
    int in[2], out[2];
    if (pipe(in) || pipe(out)) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      if (!directory.empty() && (chdir(directory.c_str()) || setenv("HOME", directory.c_str(), 1))) _exit(127);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  PipeProcess(const PipeProcess&) = delete;
  PipeProcess& operator=(const PipeProcess&) = delete;
  ~PipeProcess() {
    if (to_ >= 0) close(to_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) close(from_);
  }
  bool started() const { return pid_ > 0; }

  void Send(const std::string& line) {
    std::string text = line + "\n";
    ssize_t n = write(to_, text.data(), text.size());
    (void)n;
  }
  // Ends the engine's standard input, as a GUI that goes away does.
  void CloseInput() {
    if (to_ >= 0) close(to_);
    to_ = -1;
  }
  // The next output line, or false when none arrives within the time.
  bool ReadLine(std::string& line, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, (int)left.count()) <= 0) return false;
      char chunk[4096];
      ssize_t n = read(from_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, (size_t)n);
    }
  }
  // Reads until a line starts with `prefix`; that line, or "" on time-out.
  std::string WaitFor(const std::string& prefix, double seconds, std::vector<std::string>* seen = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string line;
    for (;;) {
      const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !ReadLine(line, left)) return "";
      if (seen) seen->push_back(line);
      if (line.rfind(prefix, 0) == 0) return line;
    }
  }
  // Exit status once the process has ended within the time, else -1.
  int WaitExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  bool reaped_ = false;
  std::string buffer_;
};

// The engine binary of this build.
class EngineProcess : public PipeProcess {
 public:
  explicit EngineProcess(std::vector<std::string> args = {}) : PipeProcess(VELBRIN_BIN, std::move(args)) {}
};
