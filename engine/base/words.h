// The words of a command line: any run of blanks and tabs separates them;
// blanks, tabs and a carriage return at either end are no part of the line.
#pragma once
#include <string>
#include <string_view>
#include <vector>

class Words {
 public:
  explicit Words(std::string_view line);
  size_t size() const { return at_.size(); }
  bool empty() const { return at_.empty(); }
  // Word i, or "" past the last.
  std::string_view operator[](size_t i) const;
  // The text from word i to the end of the line as given (its inner blanks
  // kept), or "" past the last word.
  std::string_view From(size_t i) const;
  // Words first to last - 1 joined by single blanks.
  std::string Joined(size_t first, size_t last = (size_t)-1) const;
  // The index of the first word from `first` on equal to w, or size().
  size_t Find(std::string_view w, size_t first = 0) const;

 private:
  std::string_view line_;
  std::vector<std::string_view> at_;
};
