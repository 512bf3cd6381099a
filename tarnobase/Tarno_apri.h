// Opening a base file for reading. Only a regular file is ever read: anything
// else with a base file's name (a FIFO, a directory, a device) is refused
// without blocking, since a FIFO opened for reading waits for a writer forever.
#pragma once
#include <cstdio>

enum class TarnoApertura {
  APERTO,        // opened
  MANCANTE,      // cannot be opened (missing, no permission)
  NON_REGOLARE,  // there, but not a regular file: skipped after a message
};

// A descriptor of the regular file at percorso, or -1 with the reason in esito
// (null when it does not matter). Never blocks on what it opens.
int tarno_apri(const char* percorso, TarnoApertura* esito = nullptr);
// The same as a stream for binary reading.
FILE* tarno_fopen(const char* percorso, TarnoApertura* esito = nullptr);
// True when percorso is a regular file; otherwise false, and a line names it
// when it is there but not a regular file. *dimensione gets its length.
bool tarno_regolare(const char* percorso, unsigned long long* dimensione = nullptr);
