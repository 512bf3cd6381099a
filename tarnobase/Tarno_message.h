// The progress and error lines of the tablebase code ("Reading directory ...",
// "Adding TarnoTotalBase ...", a missing or damaged file). Each is printed to
// standard output and flushed. A program may put a prefix before every line:
// the engine sends them as "info string" lines while it talks UCI.
#pragma once

void TarnoMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The prefix of the lines from now on ("" for none; the text must outlive its use).
void TarnoMessagePrefix(const char* prefix);
