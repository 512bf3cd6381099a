/*
 * Opens paths read-only and lets only regular files through, judging the opened descriptor itself
 * rather than the path beforehand. tarno_fopen wraps the descriptor from tarno_apri in a stream,
 * which the caller must close. tarno_regolare checks by path without opening.
 */
#include "Tarno_apri.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Tarno_message.h"

namespace {

void Saltato(const char* percorso) { TarnoMessage("Skipped %s: not a regular file\n", percorso); }

}  // namespace

int tarno_apri(const char* percorso, TarnoApertura* esito) {
  TarnoApertura e = TarnoApertura::MANCANTE;
  // O_NONBLOCK makes the open itself return at once on a FIFO; the check
  // after it refuses whatever is not a regular file before anything is read.
  int fd = open(percorso, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      fd = -1;
      e = TarnoApertura::NON_REGOLARE;
      Saltato(percorso);
    } else {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      e = TarnoApertura::APERTO;
    }
  } else {
    // Some special files, such as sockets, cannot be opened at all; this lookup reports them as
    // skipped instead of missing.
    struct stat st;
    if (stat(percorso, &st) == 0 && !S_ISREG(st.st_mode)) {
      e = TarnoApertura::NON_REGOLARE;
      Saltato(percorso);
    }
  }
  if (esito) *esito = e;
  return fd;
}

FILE* tarno_fopen(const char* percorso, TarnoApertura* esito) {
  const int fd = tarno_apri(percorso, esito);
  if (fd < 0) return nullptr;
  FILE* F = fdopen(fd, "rb");
  if (!F) {
    // A failed fdopen leaves the descriptor open, and esito still says APERTO, so both are put
    // right here.
    close(fd);
    if (esito) *esito = TarnoApertura::MANCANTE;
  }
  return F;
}

bool tarno_regolare(const char* percorso, unsigned long long* dimensione) {
  struct stat st;
  if (stat(percorso, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    Saltato(percorso);
    return false;
  }
  if (dimensione) *dimensione = (unsigned long long)st.st_size;
  return true;
}
