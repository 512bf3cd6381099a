/*
 * Keeps a pair of bases to one build at a time through a write lock on a file beside them. The
 * path comes from the pair, the lock is tried without waiting, and the locked file is compared
 * with the one at the path before its descriptor is kept. The destructor then gives the lock up.
 */
#include "Tarno_serratura.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool Blocca(int fd) {
  struct flock l {};
  // Start and length stay zero, which makes the lock cover the whole file.
  l.l_type = F_WRLCK;
  l.l_whence = SEEK_SET;
  return fcntl(fd, F_SETLK, &l) == 0;
}

}  // namespace

void serratura_percorso(const TarnoTotalBase* T1, const TarnoTotalBase* T2, char* out, size_t n) {
  const char* nome = std::strcmp(T1->string, T2->string) <= 0 ? T1->string : T2->string;
  std::snprintf(out, n, "%sLOCK.%s", T1->DIR_NOME, nome);
}

bool SerraturaCoppia::prendi(const TarnoTotalBase* T1, const TarnoTotalBase* T2) {
  serratura_percorso(T1, T2, percorso_, sizeof(percorso_));
  // The holder removes the file as it lets go: a lock taken on a file no
  // longer at the path is no lock, and the file is opened again.
  for (int tentativo = 0; tentativo < 100; tentativo++) {
    const int fd = open(percorso_, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::printf("Not built %s: cannot make its lock %s (%s)\n", T1->string, percorso_, std::strerror(errno));
      return false;
    }
    if (!Blocca(fd)) {
      const int e = errno;
      close(fd);
      if (e == EACCES || e == EAGAIN)
        std::printf("Not built %s: another build of it holds %s\n", T1->string, percorso_);
      else
        std::printf("Not built %s: cannot lock %s (%s)\n", T1->string, percorso_, std::strerror(e));
      return false;
    }
    struct stat a {}, b {};
    if (fstat(fd, &a) == 0 && stat(percorso_, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
      fd_ = fd;
      return true;
    }
    close(fd);
  }
  std::printf("Not built %s: its lock %s keeps changing\n", T1->string, percorso_);
  return false;
}

SerraturaCoppia::~SerraturaCoppia() {
  if (fd_ < 0) return;
  // Unlinked while still locked: a process that opened this file earlier then finds no file or
  // another one at the path, and tries again.
  unlink(percorso_);
  close(fd_);
}
