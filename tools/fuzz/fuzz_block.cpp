// Fuzz target for the block decoders. The first input byte chooses the
// decoder; the rest is its input, read from a buffer of exactly that length.
//   0: plain block, 1: BWT block,
//   2: packed byte form, 3: packed 4-bit form (two more bytes give PRO).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Tarno_decomp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  int scelta = data[0] & 3;
  const unsigned char* in = data + 1;
  int lun = int(size - 1);
  if (scelta < 2) {
    std::unique_ptr<unsigned char[]> O(new unsigned char[TARNO_BLOCCO]);
    int r = blocco_decompressa(O.get(), in, lun, scelta == 0 ? 0 : TARNO_TYPE_BWT);
    if (r < -1 || r > TARNO_BLOCCO) abort();
    return 0;
  }
  if (lun < 2) return 0;
  int PRO = in[0] | in[1] << 8;
  in += 2;
  lun -= 2;
  PRO = scelta == 2 ? 1024 + PRO % 16384 : 257 + PRO % 16384;
  // The stored form is expanded in place: the buffer holds the larger of both.
  size_t cap = size_t(lun > PRO ? lun : PRO);
  std::unique_ptr<unsigned char[]> A(new unsigned char[cap]);
  memcpy(A.get(), in, size_t(lun));
  int r = scelta == 2 ? dehuffman1(A.get(), PRO, lun) : dehuffman2(A.get(), PRO, lun);
  if (r != -1 && r != PRO) abort();
  return 0;
}
