/*
 * Answers WDL queries through the Syzygy library, loading its tables on the first query.
 */
#include "engine_syzygy.h"

#include <sys/stat.h>
#include <tbprobe.h>

std::string SyzygyDir() { return VELBRIN_SYZYGY_DIR; }

bool HaveSyzygy() {
  struct stat st;
  return stat((SyzygyDir() + "/KQvK.rtbw").c_str(), &st) == 0;
}

bool LibraryLoaded() {
  // Evaluated once, so a failed load stays false for the whole process.
  static const bool loaded = HaveSyzygy() && tb_init(SyzygyDir().c_str()) && TB_LARGEST >= 4;
  return loaded;
}

int LibraryWdl(const typePOS* P) {
  if (!LibraryLoaded()) return -1;
  const uint64* b = P->bitboard;
  // The zeros are the fifty-move counter and castling rights; nonzero values make the probe fail.
  const unsigned r = tb_probe_wdl(b[wEnumOcc], b[bEnumOcc], b[wEnumK] | b[bEnumK], b[wEnumQ] | b[bEnumQ],
                                  b[wEnumR] | b[bEnumR], b[wEnumBL] | b[wEnumBD] | b[bEnumBL] | b[bEnumBD],
                                  b[wEnumN] | b[bEnumN], b[wEnumP] | b[bEnumP], 0, 0, P->DYN->ep, P->wtm != 0);
  return r == TB_RESULT_FAILED ? -1 : (int)r;
}
