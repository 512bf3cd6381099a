/*
 * A detached reader thread cuts a descriptor's bytes into lines and pushes them under one lock,
 * while other threads take them from the front. The end of input is a flag rather than a queued
 * entry, so lines already queued are handed out before it. The queue must outlive its reader,
 * which holds a plain pointer to it.
 */
#include "base/line_queue.h"

#include <unistd.h>

#include <cerrno>
#include <thread>

void LineQueue::Start(int fd) {
  Join();
  {
    std::lock_guard<std::mutex> g(lock_);
    lines_.clear();
    ended_ = false;
    // Set before the thread exists, so a Join right after Start already waits for it.
    reading_ = true;
  }
  std::thread([this, fd] { Read(fd); }).detach();
}

void LineQueue::Join() {
  std::unique_lock<std::mutex> g(lock_);
  ready_.wait(g, [this] { return !reading_; });
}

void LineQueue::Push(Line line) {
  {
    std::lock_guard<std::mutex> g(lock_);
    if (line.end) {
      ended_ = true;
      reading_ = false;
    } else {
      lines_.push_back(std::move(line));
    }
  }
  // Take and Join wait on the same condition for different things, so all waiters are woken to
  // recheck.
  ready_.notify_all();
}

void LineQueue::Read(int fd) {
  std::string line;
  bool overlong = false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the input just as end of file does.
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; i++) {
      const char c = chunk[i];
      if (c == '\n') {
        Line l;
        l.overlong = overlong;
        if (!overlong) l.text = std::move(line);
        Push(std::move(l));
        // A moved-from string has no defined content, so it is emptied before the next line.
        line.clear();
        overlong = false;
      } else if (!overlong) {
        // A line of exactly 65535 bytes is kept; one more byte makes it overlong.
        if (line.size() == MAX_LINE) {
          overlong = true;
          line.clear();
          line.shrink_to_fit();
        } else {
          line.push_back(c);
        }
      }
    }
  }
  // A last line without its newline still counts.
  if (overlong || !line.empty()) {
    Line l;
    l.overlong = overlong;
    if (!overlong) l.text = std::move(line);
    Push(std::move(l));
  }
  Line end;
  end.end = true;
  Push(std::move(end));
}

LineQueue::Line LineQueue::Take() {
  std::unique_lock<std::mutex> g(lock_);
  ready_.wait(g, [this] { return !lines_.empty() || ended_; });
  if (lines_.empty()) {
    Line end;
    end.end = true;
    return end;
  }
  Line l = std::move(lines_.front());
  lines_.pop_front();
  return l;
}

bool LineQueue::TryTake(Line& line) {
  std::lock_guard<std::mutex> g(lock_);
  if (lines_.empty()) {
    if (!ended_) return false;
    line = Line();
    line.end = true;
    return true;
  }
  line = std::move(lines_.front());
  lines_.pop_front();
  return true;
}

void LineQueue::PutBack(Line line) {
  {
    std::lock_guard<std::mutex> g(lock_);
    lines_.push_front(std::move(line));
  }
  ready_.notify_one();
}

LineQueue& CommandInput() {
  // Never destroyed: the reader may still wait on the descriptor while the
  // process ends.
  static LineQueue* const queue = new LineQueue;
  return *queue;
}
