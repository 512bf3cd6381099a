// The lock of a pair of bases being built. Two builds of one pair in the same
// base directory (two jobs of a cluster on a shared file system, a command
// started twice) would write the same work and temporary files and could move
// a file of the other into place; the second build stops at once instead.
#pragma once
#include <cstddef>

#include "TarnoTotalBase.h"

// Path of the lock file of the pair of T1 and T2 (the same for one base): the
// same whichever base of the pair comes first. A build that ends on a failure
// removes it as it exits (the lock goes with the process).
void serratura_percorso(const TarnoTotalBase* T1, const TarnoTotalBase* T2, char* out, size_t n);

class SerraturaCoppia {
 public:
  SerraturaCoppia() = default;
  SerraturaCoppia(const SerraturaCoppia&) = delete;
  SerraturaCoppia& operator=(const SerraturaCoppia&) = delete;
  // Releases the lock and removes its file.
  ~SerraturaCoppia();
  // Takes the lock of the pair of T1 and T2: the file LOCK.<long name> beside
  // the bases (serratura_percorso), locked with fcntl, which shared file systems honour across
  // machines. False, after one line, when another process holds it or the
  // file cannot be made. A killed build releases it with its process.
  bool prendi(const TarnoTotalBase* T1, const TarnoTotalBase* T2);

 private:
  int fd_ = -1;
  char percorso_[1200] = {};
};
