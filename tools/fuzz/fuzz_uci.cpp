// Fuzz target for the UCI command loop: the input is a session of lines that
// goes through a pipe to the engine's own reader thread, its command loop
// (Input) and dispatcher, and to the stop checks of the searches it starts,
// which take the lines queued meanwhile (`go` while a search waits for `stop`
// included), as a GUI's would.
//
// Bounded for speed and memory: every `go` searches at most depth 2 and about
// 20000 nodes (its own depth and nodes words are dropped), `go perft` at most
// depth 3, and the options that
// allocate tables, start threads or read directories are left out. "quit" is
// left out too, and the session always ends with "stop", so that a search
// waiting for it ends before the input does.
//
// An error the engine ends on (a FEN or move it cannot set up, a `go` word it
// does not know) ends the session, and the next one starts from a new game.
#include <sanitizer/lsan_interface.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_session.h"

namespace {

bool StartsWith(const std::string& s, const char* p) { return s.compare(0, std::strlen(p), p) == 0; }

bool ContainsNoCase(const std::string& s, const char* word) {
  std::string low = s;
  for (char& c : low) c = (char)std::tolower((unsigned char)c);
  return low.find(word) != std::string::npos;
}

// The line as it goes to the engine, or "" to leave it out.
std::string Bounded(const std::string& line) {
  if (line == "quit") return "";
  if (StartsWith(line, "setoption")) {
    for (const char* w : {"hash", "zobrist", "sizing", "titanic", "tarno", "directory"})
      if (ContainsNoCase(line, w)) return "";
    return line;
  }
  if (StartsWith(line, "go perft")) {
    const long depth = std::strtol(line.c_str() + 8, nullptr, 10);
    return depth <= 3 ? line : "";
  }
  if (StartsWith(line, "go")) {
    // The first word, the bounds, and the other words without their own.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') i++;
      size_t j = i;
      while (j < line.size() && line[j] != ' ') j++;
      if (j > i) words.push_back(line.substr(i, j - i));
      i = j;
    }
    std::string out = words.empty() ? "go" : words[0];
    out += " depth 2 nodes 20000";
    for (size_t k = 1; k < words.size(); k++) {
      if (words[k] == "depth" || words[k] == "nodes") {
        k++;
        continue;
      }
      out += " " + words[k];
    }
    return out;
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  typePOS* const P = fuzz_engine::Engine();
  if (size > 8192) return 0;
  std::string session;
  size_t lines = 0;
  for (size_t i = 0; i < size && lines < 64;) {
    size_t j = i;
    while (j < size && data[j] != '\n' && data[j] != 0) j++;
    std::string line(reinterpret_cast<const char*>(data) + i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Bounded(line);
    if (!line.empty()) {
      session += line + "\n";
      lines++;
    }
    i = j + 1;
  }
  session += "stop\nstop\n";

  // The whole session fits the pipe, so it is written before the reader
  // starts on it; the reader then finds the end of input after the last line.
  int fds[2];
  if (pipe(fds)) return 0;
  const bool written = write(fds[1], session.data(), session.size()) == (ssize_t)session.size();
  close(fds[1]);
  if (written) {
    CommandInput().Start(fds[0]);
    // A session the engine ends by exit is left by a long jump past the
    // destructors of the frames it was in: what they held is what an exit
    // frees, not a leak of the engine.
    __lsan_disable();
    fuzz_engine::Guarded([&] {
      while (Input(P)) {
      }
    });
    __lsan_enable();
    CommandInput().Join();
  }
  close(fds[0]);
  return 0;
}
