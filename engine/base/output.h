// Output, move-notation and fatal-error helpers of the engine.
#pragma once
#include "bits.h"

// Formatted print to standard output, flushed at once; nothing while muted
// (the bench keeps the search reports to itself).
extern bool SEND_MUTED;
void SEND(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Writes the move in UCI notation into M and returns M ("NULL" for 0).
char* Notate(uint32 move, char* M);
// Fatal errors: a header line, the message, exit status 1.
[[noreturn]] void ERROR_END(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void FEN_ERROR(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
