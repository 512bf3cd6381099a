// The lock of a pair of bases being built. Two builds of one pair in the same
// base directory (two jobs of a cluster on a shared file system, a command
// started twice) would write the same work and temporary files and could move
// a file of the other into place; the second build stops at once instead.
#pragma once

#include "TarnoTotalBase.h"

class SerraturaCoppia {
 public:
  SerraturaCoppia() = default;
  SerraturaCoppia(const SerraturaCoppia&) = delete;
  SerraturaCoppia& operator=(const SerraturaCoppia&) = delete;
  // Releases the lock and removes its file.
  ~SerraturaCoppia();
  // Takes the lock of the pair of T1 and T2 (the same for one base): a file
  // LOCK.<long name> beside the bases, the same whichever base of the pair
  // comes first, locked with fcntl, which shared file systems honour across
  // machines. False, after one line, when another process holds it or the
  // file cannot be made. A killed build releases it with its process.
  bool prendi(const TarnoTotalBase* T1, const TarnoTotalBase* T2);

 private:
  int fd_ = -1;
  char percorso_[1200] = {};
};
