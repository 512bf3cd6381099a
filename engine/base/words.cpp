/*
 * Splits a line into views of its words without copying, so the text passed in must outlive the
 * object. Only Joined builds a new string.
 */
#include "base/words.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Words::Words(std::string_view line) {
  while (!line.empty() && (Blank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  line_ = line;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) i++;
    size_t j = i;
    while (j < line.size() && !Blank(line[j])) j++;
    if (j > i) at_.push_back(line.substr(i, j - i));
    i = j;
  }
}

std::string_view Words::operator[](size_t i) const { return i < at_.size() ? at_[i] : std::string_view(); }

std::string_view Words::From(size_t i) const {
  if (i >= at_.size()) return {};
  // Each word is a view into line_, so the pointer difference is its offset there.
  return line_.substr((size_t)(at_[i].data() - line_.data()));
}

std::string Words::Joined(size_t first, size_t last) const {
  std::string out;
  for (size_t i = first; i < last && i < at_.size(); i++) {
    // Words are never empty, so an empty out means the first one.
    if (!out.empty()) out += ' ';
    out += at_[i];
  }
  return out;
}

size_t Words::Find(std::string_view w, size_t first) const {
  for (size_t i = first; i < at_.size(); i++)
    if (at_[i] == w) return i;
  return at_.size();
}
