/*
 * Prints the engine's output, reads its clocks, polls standard input and spells out moves. SEND
 * and the fatal exits share stdout and flush it, so their lines keep their order. SEND_MUTED
 * silences SEND alone.
 */
#include "uci/utility.h"

#include <sys/select.h>
#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

bool SEND_MUTED = false;

void SEND(const char* fmt, ...) {
  if (SEND_MUTED) return;
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
  fflush(stdout);
}

uint64 GetClock() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (uint64)tv.tv_sec * 1000000ULL + (uint64)tv.tv_usec;
}

uint64 ProcessorClock() { return (uint64)((double)clock() * 1000000.0 / CLOCKS_PER_SEC); }

bool TryInput() {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0, &set);
  struct timeval tv = {0, 0};
  // With a zero timeout select returns at once; an error gives -1, hence false.
  return select(1, &set, nullptr, nullptr, &tv) > 0;
}

char* Notate(uint32 move, char* M) {
  if (move == 0) {
    M[0] = 'N', M[1] = 'U', M[2] = 'L', M[3] = 'L', M[4] = 0;
    return M;
  }
  // Target in bits 0-5, origin in 6-11, promotion in 12-14: 796 is 12 * 64 + 28, e2e4.
  int fr = (move >> 6) & 63, to = move & 63, sp = (move >> 12) & 7;
  M[0] = (char)('a' + (fr & 7));
  M[1] = (char)('1' + (fr >> 3));
  M[2] = (char)('a' + (to & 7));
  M[3] = (char)('1' + (to >> 3));
  M[4] = 0;
  // A promotion makes M need six bytes.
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
