/*
 * Prints formatted text to standard output, spells packed moves as text, and ends the process on
 * fatal errors. Fatal messages bypass SEND and so appear even while it is muted.
 */
#include "base/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool SEND_MUTED = false;

void SEND(const char* fmt, ...) {
  if (SEND_MUTED) return;
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  fflush(stdout);
}

char* Notate(uint32 move, char* M) {
  if (move == 0) {
    M[0] = 'N', M[1] = 'U', M[2] = 'L', M[3] = 'L', M[4] = 0;
    return M;
  }
  // Bits 0-5 hold the target, 6-11 the origin and 12-14 the special code: e2e4 is 12 * 64 + 28 =
  // 796. M needs six bytes for a promotion.
  int fr = (move >> 6) & 63, to = move & 63, sp = (move >> 12) & 7;
  M[0] = (char)('a' + (fr & 7));
  M[1] = (char)('1' + (fr >> 3));
  M[2] = (char)('a' + (to & 7));
  M[3] = (char)('1' + (to >> 3));
  M[4] = 0;
  if (sp >= 4) {
    M[4] = "nbrq"[sp - 4];
    M[5] = 0;
  }
  return M;
}

[[noreturn]] static void FatalV(const char* header, const char* fmt, va_list ap) {
  fputs(header, stdout);
  vprintf(fmt, ap);
  fflush(stdout);
  exit(1);
}

void ERROR_END(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  FatalV("*** ERRORE ***\n", fmt, ap);
  va_end(ap);
}

void FEN_ERROR(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  FatalV("*** FEN ERR ***\n", fmt, ap);
  va_end(ap);
}
