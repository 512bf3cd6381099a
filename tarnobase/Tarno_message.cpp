#include "Tarno_message.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Set by the program before it reads or registers any base; read only by
// the thread that prints the lines.
const char* PREFIX = "";

}  // namespace

void TarnoMessagePrefix(const char* prefix) { PREFIX = prefix ? prefix : ""; }

void TarnoMessage(const char* fmt, ...) {
  char text[2048];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::printf("%s%s", PREFIX, text);
  std::fflush(stdout);
}
