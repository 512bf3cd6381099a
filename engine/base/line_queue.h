// Standard input owned by a reader thread of its own: it reads whole lines
// and queues them in order, so that the command loop and the search's stop
// checks take lines without ever blocking on the descriptor themselves.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

class LineQueue {
 public:
  // Longest line taken; a longer one is dropped whole up to its newline,
  // whatever bytes it holds, and queued as overlong.
  static constexpr size_t MAX_LINE = 65535;

  struct Line {
    std::string text;       // without the newline
    bool overlong = false;  // longer than MAX_LINE: the text is empty
    bool end = false;       // end of input: every later take returns it again
  };

  LineQueue() = default;
  LineQueue(const LineQueue&) = delete;
  LineQueue& operator=(const LineQueue&) = delete;

  // Starts the reader on descriptor fd. The reader runs detached: the process
  // may end while it waits on the descriptor or after it reached the end, and
  // nobody joins it. A reader still reading is waited for first, so that a new
  // input can follow (the fuzz sessions).
  void Start(int fd);
  // Waits for the reader to reach the end of its input.
  void Join();
  // The next line, waiting while none is queued.
  Line Take();
  // The next line if one is queued (or the end reached); false otherwise.
  bool TryTake(Line& line);
  // Puts a taken line back in front, for the command loop to take next.
  void PutBack(Line line);

 private:
  void Read(int fd);
  void Push(Line line);

  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<Line> lines_;
  bool ended_ = false;    // the reader queued the end of its input
  bool reading_ = false;  // a reader runs and has not reached its end
};

// The engine's standard input: one queue, shared between its reader thread
// and the controlling thread.
LineQueue& CommandInput();
